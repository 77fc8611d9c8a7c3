// Nesting depth of JSON and XML texts: what counts as a level and what is
// only text.
#include <gtest/gtest.h>

#include "engine/data/text_nesting.h"

namespace {

using pitvane::engine::jsonNestingDepth;
using pitvane::engine::jsonValueBound;
using pitvane::engine::xmlNestingDepth;

struct Case {
  const char* text;
  std::size_t depth;
};

TEST(TextNesting, JsonCountsArraysAndObjectsOutsideStrings) {
  const Case cases[] = {
      {"", 0},
      {"12", 0},
      {R"({"a": [1, {"b": []}]})", 4},
      {R"(["[[[", "{{"])", 1},
      {R"(["\"[[[", "\\", [[]]])", 3},
      {"]]]][[", 2},
      {"[[[", 3},  // unclosed: still as deep as the parser would go
  };
  for (const Case& c : cases) EXPECT_EQ(jsonNestingDepth(c.text), c.depth) << c.text;
}

// Never fewer than the values the reader makes; commas and brackets inside
// strings are text.
TEST(TextNesting, JsonValueBoundCountsCommasAndOpeningsOutsideStrings) {
  const struct {
    const char* text;
    std::size_t values, bound;
  } cases[] = {
      {"", 0, 1},
      {"12", 1, 1},
      {"[]", 1, 3},
      {"[1, 2, 3]", 4, 5},
      {R"({"a": [1, {"b": []}], "c": "x,y[{"})", 6, 11},
      {R"(["\",[", "\\", 1])", 4, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonValueBound(c.text), c.bound) << c.text;
    EXPECT_GE(jsonValueBound(c.text), c.values) << c.text;
  }
}

TEST(TextNesting, XmlCountsElementsNotMarkupInsideText) {
  const Case cases[] = {
      {"", 0},
      {"<?xml version=\"1.0\"?><a><b/><c><d></d></c></a>", 3},
      {"<a><b/><b/><b/><b/></a>", 2},
      {"<a x=\"/>\" y='<b><c>'><d/></a>", 2},
      {"<a><!-- <b><c><d> --><![CDATA[<e><f>]]></a>", 1},
      {"<!DOCTYPE a><a><b><c>", 3},
      {"</a></a><a><b>", 2},
      {"<a x=\"never closed", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlNestingDepth(c.text), c.depth) << c.text;
}

}  // namespace
