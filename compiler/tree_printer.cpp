/*
 * Renders a parse tree in the compact text form described in tree_printer.h. print_tree starts
 * print_value, which picks the printed form by the value's kind and hands tree nodes to
 * print_node. print_node prints the tag and, through print_value, each child, so the recursion
 * follows the tree. Output is appended to one shared string.
 */
#include "compiler/tree_printer.h"

#include <charconv>

#include "compiler/tree_tags.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"

const char* tree_tag_name(int32_t tag) {
  // Built from the same tag list as the TreeTag enum, so each tag's number indexes its own name.
  static const char* const names[] = {
#define PITVANE_TAG_NAME(name, text) text,
      PITVANE_TREE_TAGS(PITVANE_TAG_NAME)
#undef PITVANE_TAG_NAME
  };
  return tag >= 0 && tag < TAG_COUNT ? names[tag] : nullptr;
}

namespace {
void print_float(std::string& out, float f) {
  char buffer[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float, so
  // 1.5 prints as "1.5f".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  out.append(buffer, result.ptr);
  out += 'f';
}

// Only these five characters are escaped, so a quote inside the text cannot end the printed string
// early.
void print_string(std::string& out, const ScriptValue& v) {
  out += '\'';
  for (char c : string_view_of(v)) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
        break;
    }
  }
  out += '\'';
}

void print_value(std::string& out, const ScriptValue& v, bool with_lines);

void print_node(std::string& out, const TreeNode& node, bool with_lines) {
  int32_t tag = node.int_tag();
  // The two leaf forms print bare, unless lines are wanted.
  if (!with_lines && node.size() == 1) {
    const ScriptValue& only = node.child(0);
    if (tag == TAG_NAME && only.is_string()) {
      out.append(string_view_of(only));
      return;
    }
    if (tag == TAG_NUMBER && only.is_int()) {
      out += std::to_string(only.int_bits());
      return;
    }
    if (tag == TAG_NUMBER && only.is_float()) {
      print_float(out, only.float_bits());
      return;
    }
  }
  out += '(';
  if (node.tag.is_null())
    out += "untagged";
  else if (const char* name = tree_tag_name(tag))
    out += name;
  else
    out += '?';
  if (with_lines) {
    out += '@';
    out += std::to_string(node.line);
  }
  for (int32_t i = 0; i < node.size(); ++i) {
    out += ' ';
    print_value(out, node.child(i), with_lines);
  }
  out += ')';
}

void print_value(std::string& out, const ScriptValue& v, bool with_lines) {
  if (const TreeNode* node = as_tree_node(v)) {
    print_node(out, *node, with_lines);
  } else if (v.is_null()) {
    out += "null";
  } else if (v.is_undefined()) {
    out += "undefined";
  } else if (v.is_int()) {
    // The '#' sets a raw Int child apart from a bare NUMBER node: #3 versus 3.
    out += '#';
    out += std::to_string(v.int_bits());
  } else if (v.is_float()) {
    out += '#';
    print_float(out, v.float_bits());
  } else if (v.is_string()) {
    print_string(out, v);
  } else {
    out += '?';
  }
}
}  // namespace

std::string print_tree(const ScriptValue& value, bool with_lines) {
  std::string out;
  print_value(out, value, with_lines);
  return out;
}
