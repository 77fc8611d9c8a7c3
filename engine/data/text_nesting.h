// How deeply a JSON or XML text nests (and how many values a JSON text
// holds), measured before the property-tree parsers read it: they descend
// one native call per level with no limit of their own, so a file of a few
// hundred kilobytes of "[" or "<a>" exhausts the stack. Files deeper than
// kMaxTextNesting are refused instead.
//
// Both measures are upper bounds of the parsers' descent: every opening the
// parser could descend into is counted, markup inside strings, quoted
// attribute values, comments and CDATA sections is not.
#pragma once
#include <cstddef>
#include <string_view>

namespace pitvane::engine {

// Far beyond what a map or settings file needs, far below a stack's limit.
inline constexpr std::size_t kMaxTextNesting = 256;

// The deepest nesting of arrays and objects in `text`.
std::size_t jsonNestingDepth(std::string_view text);

// At least as many as the values (numbers, strings, arrays, objects...) in
// `text`: the JSON reader keeps each in a tree node of a few hundred bytes,
// so a file of small values takes a hundred times its size once read, and
// the count bounds that before reading. Every value but the first of its
// array or object follows a comma, so commas, twice the openings and one
// for the top level are never fewer.
std::size_t jsonValueBound(std::string_view text);

// The deepest nesting of elements in `text`.
std::size_t xmlNestingDepth(std::string_view text);

}  // namespace pitvane::engine
