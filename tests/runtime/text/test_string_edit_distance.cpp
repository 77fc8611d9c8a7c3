/*
 * Checks edit_distance on byte strings against fixed cases and against a reference: the longer
 * length minus the longest common subsequence. distance passes the library call uint32_t lengths,
 * and each named case is also run with its arguments swapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/text/edit_distance.h"

namespace {

uint32_t distance(const std::string& a, const std::string& b) {
  return edit_distance(a.data(), static_cast<uint32_t>(a.size()), b.data(), static_cast<uint32_t>(b.size()));
}

// The plain quadratic longest-common-subsequence table, as an independent
// reference.
uint32_t reference_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<uint32_t>> lcs(a.size() + 1, std::vector<uint32_t>(b.size() + 1, 0));
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      lcs[i][j] = a[i - 1] == b[j - 1] ? lcs[i - 1][j - 1] + 1 : std::max(lcs[i - 1][j], lcs[i][j - 1]);
  // For kitten and sitting the common subsequence ittn has length 4, so the result is 7 - 4 = 3.
  return static_cast<uint32_t>(std::max(a.size(), b.size())) - lcs[a.size()][b.size()];
}

struct DistanceCase {
  std::string a;
  std::string b;
  uint32_t expected;
};

TEST(EditDistance, NamedCases) {
  const std::vector<DistanceCase> cases = {
      {"", "", 0},
      {"", "abc", 3},
      {"abc", "", 3},
      {"abcd", "abxd", 1},  // one differing byte of four
      {"abcd", "abcd", 0},
      {"kitten", "sitting", 3},
      {"abc", "xyz", 3},
      {"ab", "ba", 1},
      {"length", "lenght", 1},
      {"op_add", "op_add_assign", 7},
      {"\x82\xA0", "\x82\xA2", 1},
  };
  for (const DistanceCase& c : cases) {
    EXPECT_EQ(distance(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(distance(c.b, c.a), c.expected) << "symmetric: " << c.b << " / " << c.a;
  }
}

TEST(EditDistance, AgreesWithTheQuadraticTable) {
  std::mt19937 random(12345);
  // The fixed seed draws the same 400 pairs on every run. Lengths run from 0 to 39 and every byte
  // is one of five values, two of them above 0x7f, so repeats and high bytes are common.
  for (int round = 0; round < 400; ++round) {
    auto make = [&] {
      std::string s(random() % 40, 'a');
      for (char& c : s) c = static_cast<char>("abc\x80\xff"[random() % 5]);
      return s;
    };
    std::string a = make();
    std::string b = make();
    ASSERT_EQ(distance(a, b), reference_distance(a, b)) << "round " << round;
  }
}

TEST(EditDistance, LongTextsUseTheHeapTable) {
  std::string a(300, 'x');
  std::string b = a;
  b[150] = 'y';
  // a is 300 x bytes and b is 304 bytes with one y, so the common subsequence is 299 long and the
  // expected distance is 304 - 299 = 5.
  b += "tail";
  EXPECT_EQ(distance(a, b), reference_distance(a, b));
}

}  // namespace
