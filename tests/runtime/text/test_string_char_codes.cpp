#include <memory>
#include <string>
#include <vector>

#include "runtime/text/char_codes.h"
#include "runtime/text/string_methods.h"
#include "tests/runtime/string_fixture.h"

namespace {

class CharCodes : public StringTest {
 protected:
  // The text in a block of exactly its length, with no terminator, so a
  // walker that runs past the end is caught by the address sanitizer.
  static uint32_t count_exact(const std::string& text) {
    auto block = std::make_unique<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    return text_character_count(block.get(), static_cast<uint32_t>(text.size()));
  }
  static bool single_exact(const std::string& text) {
    auto block = std::make_unique<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    return is_single_character(block.get(), static_cast<uint32_t>(text.size()));
  }
};

struct CountCase {
  std::string text;
  uint32_t characters;
  bool single;
};

TEST_F(CharCodes, ShiftJISCountsStopAtTheTextAndAtNul) {
  use_sjis();
  const std::vector<CountCase> cases = {
      {"", 0, false},
      {"a", 1, true},
      {"\x82\xA0", 1, true},  // one two-byte character
      {"\x82\xA0\x82\xA2", 2, false},
      {"a\x82\xA0z", 3, false},
      {"\x82", 1, true},                     // a lone lead byte is all there is
      {"ab\x82", 3, false},                  // lone lead byte at the end
      {std::string("\x82\0", 2), 1, false},  // lead byte, then NUL: the NUL ends the count
      {std::string("ab\0cd", 5), 2, false},  // counting ends at the first NUL
      {std::string("\0abc", 4), 0, false},
      {"\xA0\xDF", 2, false},  // half-width katakana are single bytes
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(count_exact(c.text), c.characters) << "case " << &c - cases.data();
    if (!c.text.empty()) {
      EXPECT_EQ(single_exact(c.text), c.single) << "case " << &c - cases.data();
    }
  }
}

TEST_F(CharCodes, ShiftJISCharacterLengthNeverCrossesTheEndOrANul) {
  use_sjis();
  EXPECT_EQ(char_length_within("\x82\xA0", 2), 2u);
  EXPECT_EQ(char_length_within("\x82\xA0", 1), 1u);
  EXPECT_EQ(char_length_within("\x82", 1), 1u);
  EXPECT_EQ(char_length_within(std::string("\x82\0x", 3).data(), 3), 1u);
  EXPECT_EQ(char_length_within(std::string("\0x", 2).data(), 2), 1u) << "a walker always moves";
  EXPECT_EQ(char_length_within("abc", 0), 0u);
}

TEST_F(CharCodes, Utf8FourByteCharacterIsOne) {
  const std::vector<CountCase> cases = {
      {"\xF0\x9F\x98\x80", 1, true},
      {"\xE3\x81\x82\xE3\x81\x84", 2, false},
      {"a\xF0\x9F", 2, false},  // a cut character at the end
      {"\xF0\x9F\x98", 1, true},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(count_exact(c.text), c.characters) << "case " << &c - cases.data();
    EXPECT_EQ(single_exact(c.text), c.single) << "case " << &c - cases.data();
  }
}

TEST_F(CharCodes, WithoutALibraryEveryByteIsACharacter) {
  use_no_library();
  EXPECT_EQ(count_exact("\x82\xA0\xF0\x9F"), 4u);
  EXPECT_FALSE(single_exact("\xF0\x9F\x98\x80"));
  EXPECT_EQ(count_exact(std::string("ab\0c", 4)), 2u);
}

TEST_F(CharCodes, StringLengthMembersUseTheLibrary) {
  use_sjis();
  ScriptValue hiragana = ScriptString("\x82\xA0");
  EXPECT_EQ(string_members::length(hiragana).as_int(), 1);
  EXPECT_EQ(string_members::data_size(hiragana).as_int(), 2);
  EXPECT_TRUE(string_members::is_ch(hiragana).truthy());
  ScriptValue two = ScriptString("\x82\xA0\x82\xA2");
  EXPECT_EQ(string_members::length(two).as_int(), 2);
  EXPECT_FALSE(string_members::is_ch(two).truthy());
  ScriptValue with_nul = ScriptString(std::string("\x82\xA0\0\x82\xA2", 5).data(), 5);
  EXPECT_EQ(string_members::length(with_nul).as_int(), 1);
  EXPECT_EQ(string_members::data_size(with_nul).as_int(), 5);
  EXPECT_FALSE(string_members::is_ch(ScriptString("")).truthy());
}

}  // namespace
