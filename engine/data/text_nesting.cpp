// Nesting depth scans: one pass each, no allocation.
#include "engine/data/text_nesting.h"

#include <algorithm>

namespace pitvane::engine {

namespace {

// Calls `visit` with every character of `text` outside its strings. Inside
// a string a backslash escapes the next character, so an escaped quote does
// not end the string.
template <class Visit>
void forEachOutsideStrings(std::string_view text, Visit visit) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else {
      visit(c);
    }
  }
}

}  // namespace

// Brackets inside strings are text. Unbalanced closers cannot lower the
// depth below zero: the parser fails there anyway.
std::size_t jsonNestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  forEachOutsideStrings(text, [&](char c) {
    if (c == '[' || c == '{')
      deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0)
      --depth;
  });
  return deepest;
}

std::size_t jsonValueBound(std::string_view text) {
  std::size_t bound = 1;
  forEachOutsideStrings(text, [&](char c) {
    if (c == ',')
      ++bound;
    else if (c == '[' || c == '{')
      bound += 2;
  });
  return bound;
}

namespace {

// The position just past `end` from `from`, or the text's end.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view end) {
  std::size_t found = text.find(end, from);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

}  // namespace

// An element opens at "<" followed by anything but "/", "!" or "?" and
// closes at "</" or at the "/>" ending its own start tag; quoted attribute
// values inside a tag are skipped whole. Comments, CDATA sections,
// processing instructions and declarations hold no elements.
std::size_t xmlNestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      i = skipPast(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = skipPast(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = skipPast(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      i = skipPast(text, i + 2, ">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      i = skipPast(text, i + 2, ">");
    } else {
      deepest = std::max(deepest, ++depth);
      // The start tag's attributes up to its ">" or "/>".
      for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
          std::size_t close = text.find(c, i + 1);
          i = close == std::string_view::npos ? text.size() : close;
        } else if (c == '>') {
          if (text[i - 1] == '/' && depth > 0) --depth;
          ++i;
          break;
        }
      }
    }
  }
  return deepest;
}

}  // namespace pitvane::engine
