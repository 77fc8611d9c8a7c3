/*
 * Recomputes hash_bytes by hand for empty, one-byte, three-byte and four-byte inputs, using the
 * same multiplier and final mixing. It also checks that compare_bytes orders texts by length
 * before bytes. hash passes the library call a uint32_t length, and finish repeats the last two
 * mixing steps.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/text/text_bytes.h"

namespace {

// The multiplier shared by the per-group step, the seed step and finish.
constexpr uint32_t m = 0x5bd1e995u;

uint32_t hash(const std::string& s) { return hash_bytes(s.data(), static_cast<uint32_t>(s.size())); }

uint32_t finish(uint32_t h) {
  h = (h ^ (h >> 13)) * m;
  return h ^ (h >> 15);
}

TEST(HashBytes, EmptyTextIsTheFinishedSeed) { EXPECT_EQ(hash(""), finish(0u ^ 0xdeadbeefu)); }

TEST(HashBytes, HighBytesAreSignExtended) {
  // One byte 0x80 read as a signed char is 0xFFFFFF80.
  uint32_t tail = ((1u ^ 0xdeadbeefu) ^ 0xFFFFFF80u) * m;
  EXPECT_EQ(hash("\x80"), finish(tail));
  // A whole group of four: every byte sign-extended into k.
  uint32_t k = ((0xFFFFFF81u << 8 | 0x43u) << 8 | 0x42u) << 8 | 0x41u;
  k *= m;
  k = (k ^ (k >> 24)) * m;
  EXPECT_EQ(hash("ABC\x81"), finish(((4u ^ 0xdeadbeefu) * m) ^ k));
}

TEST(HashBytes, ThreeByteTail) {
  // Tail bytes go in by position, the third at bit 16, followed by one multiply by m before
  // finish.
  uint32_t h = 3u ^ 0xdeadbeefu;
  h ^= 0x63u << 16;
  h ^= 0x62u << 8;
  h ^= 0x61u;
  EXPECT_EQ(hash("abc"), finish(h * m));
}

TEST(HashBytes, LengthAndEveryByteMatter) {
  const std::vector<std::string> texts = {
      "", std::string(1, '\0'), std::string(2, '\0'), "a", "b", "ab", "ba", "abcd", "abce", "abcde", "bbcde", "abcdf"};
  // Every pair must hash differently, including texts of NUL bytes that differ only in length.
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) EXPECT_NE(hash(texts[i]), hash(texts[j])) << i << " " << j;
}

struct CompareCase {
  std::string a;
  std::string b;
  int expected;
};

TEST(CompareBytes, ShorterFirstThenUnsignedBytes) {
  const std::vector<CompareCase> cases = {
      {"b", "aa", -1}, {"ab", "ac", -1}, {"ac", "ab", 1},     {"ab", "ab", 0},
      {"", "", 0},     {"", "a", -1},    {"\x80", "\x7f", 1}, {std::string("a\0", 2), "ab", -1},
  };
  // Results are exactly -1, 0 or 1. b sorts before aa because it is shorter, 0x80 sorts after 0x7f
  // because bytes compare unsigned, and an inner NUL sorts below b.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(
        compare_bytes(c.a.data(), static_cast<uint32_t>(c.a.size()), c.b.data(), static_cast<uint32_t>(c.b.size())),
        c.expected)
        << c.a << " vs " << c.b;
  }
}

}  // namespace
