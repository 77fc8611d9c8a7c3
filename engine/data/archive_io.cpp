// The non-template half of archive reading: the screen applied to the raw
// text and the wording of problems.
#include "engine/data/archive_io.h"

#include <cctype>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <boost/archive/archive_exception.hpp>

namespace pitvane::engine::archive {

namespace {

// The shortest element a collection item can be written as ("<item></item>").
constexpr std::uint64_t kShortestItem = 13;

// Collections are sized from their count before their items are read, so a
// count is refused when the rest of the file could not hold that many items.
std::string screenCounts(const std::string& text) {
  static const std::string tag = "<count>";
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    std::size_t i = at + tag.size();
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return "a count that is not a number";
    std::uint64_t count = 0;
    const std::uint64_t remaining = text.size() - i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      count = count * 10 + std::uint64_t(text[i] - '0');
      if (count * kShortestItem > remaining) return "a count larger than the archive";
    }
  }
  return {};
}

// The library does not check the name of the top-level element.
std::string screenRoot(const std::string& text, const char* root) {
  std::size_t header = text.find("<boost_serialization");
  if (header == std::string::npos) return {};  // the library reports the missing header
  std::size_t open = text.find('<', text.find('>', header));
  if (open == std::string::npos) return "no top-level element";
  const std::string name(root);
  const std::size_t after = open + 1 + name.size();
  if (text.compare(open + 1, name.size(), name) != 0 || after >= text.size() ||
      (text[after] != ' ' && text[after] != '>' && text[after] != '\t' && text[after] != '\n'))
    return "the top-level element is not " + name;
  return {};
}

// Every end tag must close the element opened last, under the same name.
// The library's own end-tag check compares the name read from the file
// with the expected one for the file name's length, reading past the end
// of a shorter expected name; that check is turned off (GuardedXmlIArchive)
// and this one, which only reads the text, takes its place.
std::string screenTagPairs(const std::string& text) {
  std::vector<std::string_view> open;
  const std::string_view all(text);
  auto nameEnd = [&](std::size_t from) {
    while (from < all.size() && !std::isspace(static_cast<unsigned char>(all[from])) && all[from] != '>' &&
           all[from] != '/')
      ++from;
    return from;
  };
  for (std::size_t at = all.find('<'); at != std::string_view::npos; at = all.find('<', at)) {
    if (all.compare(at, 2, "<?") == 0 || all.compare(at, 2, "<!") == 0) {
      at = all.find('>', at);
      if (at == std::string_view::npos) break;
      continue;
    }
    if (all.compare(at, 2, "</") == 0) {
      std::size_t end = nameEnd(at + 2);
      std::string_view name = all.substr(at + 2, end - at - 2);
      if (open.empty() || open.back() != name) return "an end tag that does not close the element opened last";
      open.pop_back();
      at = end;
      continue;
    }
    std::size_t end = nameEnd(at + 1);
    std::string_view name = all.substr(at + 1, end - at - 1);
    // The rest of the start tag, quoted values skipped: "/>" closes it at once.
    std::size_t i = end;
    while (i < all.size() && all[i] != '>') {
      if (all[i] == '"' || all[i] == '\'') {
        i = all.find(all[i], i + 1);
        if (i == std::string_view::npos) return {};  // the library reports the broken tag
      }
      ++i;
    }
    if (i >= all.size()) break;
    if (all[i - 1] != '/') open.push_back(name);
    at = i;
  }
  return {};
}

}  // namespace

std::string screenArchiveText(const std::string& text, const char* root) {
  std::string problem = screenCounts(text);
  if (problem.empty()) problem = screenRoot(text, root);
  if (problem.empty()) problem = screenTagPairs(text);
  return problem.empty() ? problem : "malformed archive (" + problem + ")";
}

// Archive exceptions carry the library's own short description, except a
// value that does not read: the library words it from errno ("input stream
// error-Success"), which says nothing, so it is put in words here. A failed
// allocation or a length beyond the library's containers is a size the
// archive cannot mean.
std::string describeArchiveError(const std::exception& error, bool atEnd) {
  std::string problem = error.what();
  if (auto* library = dynamic_cast<const boost::archive::archive_exception*>(&error);
      library && library->code == boost::archive::archive_exception::input_stream_error)
    problem = atEnd ? "the archive ends in the middle of a value" : "a value that is not of its field's kind";
  else if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
    problem = "a size too large to hold";
  return "malformed archive (" + problem + ")";
}

}  // namespace pitvane::engine::archive
