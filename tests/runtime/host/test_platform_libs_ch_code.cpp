/*
 * Checks the character-code libraries: the plain base class, the Shift_JIS one and the default
 * one, whose lengths follow UTF-8 lead bytes. Each test runs a table of cases through
 * `lead_byte_length`, `char_length_at` (NUL-terminated text), `char_length_in` (counted text),
 * `next_char_code` or `compare_char_codes`. Several loops call through a `xylo::ChCodeLib`
 * pointer, so the overrides are reached by virtual dispatch, as the runtime would reach them.
 */
#include "runtime/host/ch_code_lib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LeadCase {
  unsigned char byte;
  int length;
};

// Only 0x81–0x9F and 0xE0–0xFC start two-byte characters; the bytes just outside those ranges
// (0x80, 0xA0, 0xDF, 0xFD) are single bytes, and NUL counts as 0.
TEST(SJISChCodeLib, LeadByteLengths) {
  xylo::SJISChCodeLib lib;
  const LeadCase cases[] = {
      {0x00, 0}, {0x41, 1}, {0x5C, 1}, {0x7F, 1}, {0x80, 1}, {0xA0, 1}, {0xDF, 1},
      {0xFD, 1}, {0xFE, 1}, {0xFF, 1}, {0x81, 2}, {0x9F, 2}, {0xE0, 2}, {0xFC, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lib.lead_byte_length(c.byte), c.length) << "byte " << int(c.byte);
  }
}

// The length follows the leading one bits: 0xC0–0xDF give 2, 0xE0–0xEF give 3, 0xF0 and above give
// 4. Stray continuation bytes 0x80–0xBF count as 1, and unlike Shift_JIS a NUL counts as 1.
TEST(DefaultCharCodeLib, LeadByteLengths) {
  DefaultCharCodeLib lib;
  const LeadCase cases[] = {
      {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2},
      {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF8, 4}, {0xFF, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lib.lead_byte_length(c.byte), c.length) << "byte " << int(c.byte);
  }
}

// The base knows no encoding, so even the Shift_JIS あ counts as one character per byte.
TEST(ChCodeLib, BaseIsOneBytePerCharacter) {
  xylo::ChCodeLib lib;
  for (int byte : {0x00, 0x41, 0x82, 0xE3, 0xFF}) {
    EXPECT_EQ(lib.lead_byte_length(static_cast<unsigned char>(byte)), 1);
  }
  EXPECT_EQ(lib.char_length_at("\x82\xA0"), 1);
}

// One text with the length each library must report for its first character.
struct LengthAtCase {
  std::string text;  // always followed by the terminating NUL
  int sjis;
  int utf8;
};

// A lead byte promising more bytes than the text has before its NUL must stop
// at the NUL.
TEST(ChCodeLib, CharLengthAtNeverCountsPastNul) {
  xylo::SJISChCodeLib sjis;
  DefaultCharCodeLib utf8;
  // With "\xE3\x81", Shift_JIS reads 0xE3 as a lead byte and gives 2, while the default library
  // expects 3 and stops at the NUL after 2. The empty text gives 0 and 1, each library's length
  // for a NUL lead byte.
  const LengthAtCase cases[] = {
      {"A", 1, 1},        {"\x82\xA0", 2, 1}, {"\x95\x5C", 2, 1},         {"\x82", 1, 1},     {"\xE3\x81\x82", 2, 3},
      {"\xE3\x81", 2, 2}, {"\xE3", 1, 1},     {"\xF0\x9F\x98\x80", 2, 4}, {"\xF0\x9F", 2, 2}, {"", 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sjis.char_length_at(c.text.c_str()), c.sjis) << testing::PrintToString(c.text);
    EXPECT_EQ(utf8.char_length_at(c.text.c_str()), c.utf8) << testing::PrintToString(c.text);
  }
}

// Walking a counted text must visit every byte exactly once and end on the
// last byte, whatever NULs and cut-off characters it holds.
TEST(ChCodeLib, CharLengthInWalksCountedTextToItsEnd) {
  xylo::SJISChCodeLib sjis;
  DefaultCharCodeLib utf8;
  const std::string texts[] = {
      std::string("a\0b", 3),     std::string("\x82\0b", 3), std::string("\x82\xA0\x82", 3),
      std::string("\xF0\x9F", 2), std::string("\0\0", 2),    std::string("\x95\x5C\\", 3),
  };
  for (xylo::ChCodeLib* lib : {static_cast<xylo::ChCodeLib*>(&sjis), static_cast<xylo::ChCodeLib*>(&utf8)}) {
    for (const auto& text : texts) {
      std::size_t position = 0;
      int steps = 0;
      // The step cap ends the walk even if lengths go wrong, so a failure shows up as a wrong
      // final position.
      while (position < text.size() && steps <= 10) {
        std::size_t length = lib->char_length_in(text.data() + position, text.size() - position);
        ASSERT_GE(length, 1u);
        position += length;
        ++steps;
      }
      EXPECT_EQ(position, text.size()) << testing::PrintToString(text);
      // With no bytes left, the length is 0.
      EXPECT_EQ(lib->char_length_in(text.data() + text.size(), 0), 0u);
    }
  }
  EXPECT_EQ(sjis.char_length_in("\x82\xA0", 2), 2u);
  EXPECT_EQ(sjis.char_length_in("\x82\xA0", 1), 1u);
  // A lead byte followed by a NUL inside the count is one byte, so the NUL is not eaten as its
  // trail.
  EXPECT_EQ(sjis.char_length_in(std::string("\x82\0", 2).data(), 2), 1u);
}

struct NextCase {
  std::vector<unsigned char> code;
  int capacity;
  std::vector<unsigned char> successor;
};

TEST(ChCodeLib, NextCharCode) {
  // The successor is the code read as a big-endian number plus one: {0x82,0xFF} becomes
  // {0x83,0x00}, and all-0xFF codes gain a leading 0x01. A successor longer than the capacity
  // keeps only its first bytes: {0xFF} at capacity 1 gives {0x01}, {0x82,0x9F} gives {0x82}, and
  // capacity 0 gives nothing.
  const NextCase cases[] = {
      {{0x41}, 8, {0x42}},
      {{0x82, 0xFF}, 8, {0x83, 0x00}},
      {{0xFF}, 8, {0x01, 0x00}},
      {{0xFF, 0xFF}, 8, {0x01, 0x00, 0x00}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, 8, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
      {{}, 8, {0x01}},
      {{0xFF}, 1, {0x01}},
      {{0x82, 0x9F}, 1, {0x82}},
      {{0x41}, 0, {}},
  };
  // The algorithm is shared, so every library must give the same answer.
  xylo::ChCodeLib base;
  xylo::SJISChCodeLib sjis;
  DefaultCharCodeLib utf8;
  for (xylo::ChCodeLib* lib : {&base, static_cast<xylo::ChCodeLib*>(&sjis), static_cast<xylo::ChCodeLib*>(&utf8)}) {
    for (const auto& c : cases) {
      unsigned char out[16];
      // The 0xEE fill lets the check after the call see any byte written past the returned length.
      std::fill(std::begin(out), std::end(out), 0xEE);
      int length = lib->next_char_code(reinterpret_cast<const char*>(c.code.data()), static_cast<int>(c.code.size()),
                                       reinterpret_cast<char*>(out), c.capacity);
      std::vector<unsigned char> got(out, out + length);
      EXPECT_EQ(got, c.successor) << "code " << testing::PrintToString(c.code);
      EXPECT_EQ(out[length], 0xEE) << "wrote past its result";
    }
  }
}

TEST(ChCodeLib, CompareCharCodes) {
  struct Case {
    std::string a, b;
    int order;
  };
  // Fewer bytes sort first ("\xFF" before "\x81\x40"). Equal lengths compare as unsigned bytes, so
  // "\xE0" is after "\x7F".
  const Case cases[] = {
      {"\x7A", "\x82\xA0", -1},
      {"\x82\xA0", "\x82\xA0", 0},
      {"\x82\xA1", "\x82\xA0", 1},
      {"\xFF", "\x81\x40", -1},
      {"\x41", "\x42", -1},
      {"\xE0", "\x7F", 1},
      {"", "", 0},
      {"", "\x01", -1},
  };
  xylo::SJISChCodeLib lib;
  for (const auto& c : cases) {
    EXPECT_EQ(lib.compare_char_codes(c.a.data(), int(c.a.size()), c.b.data(), int(c.b.size())), c.order);
    // Swapping the operands must flip the sign.
    EXPECT_EQ(lib.compare_char_codes(c.b.data(), int(c.b.size()), c.a.data(), int(c.a.size())), -c.order);
  }
}

}  // namespace
