// Splitting at a plain separator under both character codes: separators
// that would cut a multi-byte character do not count, and characters
// compare as the pattern matcher compares them.
#include "runtime/text/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/ch_code_lib.h"

namespace {

struct SplitCase {
  std::string text;
  std::string separator;
  std::vector<std::string> pieces;
};

std::vector<std::string> pieces_of(const SplitCase& c, xylo::ChCodeLib& lib) {
  std::vector<std::string> pieces;
  split_at_separator(c.text, c.separator, lib, [&](std::string_view p) { pieces.emplace_back(p); });
  return pieces;
}

void expect_cases(xylo::ChCodeLib& lib, const std::vector<SplitCase>& cases) {
  for (const SplitCase& c : cases) EXPECT_EQ(pieces_of(c, lib), c.pieces) << "splitting " << c.text;
}

TEST(TextSplit, Utf8Characters) {
  DefaultCharCodeLib lib;
  using namespace std::string_literals;
  expect_cases(lib, {
                        {"a,b,,c,", ",", {"a", "b", "", "c", ""}},
                        {"", ",", {""}},
                        {"ab", "abc", {"ab"}},
                        {"aaaa", "aa", {"", "", ""}},
                        {"p\xC3\xA9q", "\xA9", {"p\xC3\xA9q"}},
                        {"p\xC3\xA9q", "\xC3", {"p\xC3\xA9q"}},
                        {"p\xC3\xA9q\xC3\xA9", "\xC3\xA9", {"p", "q", ""}},
                        {"a\xF0\x9F\x98\x80"
                         "b",
                         "\x98\x80",
                         {"a\xF0\x9F\x98\x80"
                          "b"}},
                        {"a\xF0\x9F\x98\x80"
                         "b",
                         "\xF0\x9F\x98\x80",
                         {"a", "b"}},
                        {"ab\xF0\x9F", "\xF0\x9F", {"ab", ""}},
                        // A lead byte cut off by NULs reads as a short character that still
                        // meets the lead byte alone.
                        {"a\xE3\0\0"
                         "b"s,
                         "\xE3",
                         {"a", "b"}},
                        {"a\0b"s, "\0"s, {"a", "b"}},
                    });
}

TEST(TextSplit, ShiftJisCharacters) {
  xylo::SJISChCodeLib lib;
  expect_cases(lib, {
                        {"p\x95\x5Cq\\r", "\\", {"p\x95\x5Cq", "r"}},
                        {"p\xC3\xA9q", "\xA9", {"p\xC3", "q"}},
                        {"\x82\xA0\x82\xA0\x82\xA0", "\x82\xA0\x82\xA0", {"", "\x82\xA0"}},
                        {"a\x82", "\x82", {"a", ""}},
                    });
}

}  // namespace
