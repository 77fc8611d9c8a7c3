/*
 * Exercises the runtime's intern table through the string fixture, which starts each test with the
 * predefined identifiers already in it. Texts enter through intern_chars with a hash_bytes hash,
 * or through ScriptIdentifier, make_identifier and intern_value, and the tests compare the
 * returned pointers and entry numbers. The expectations running through them are that equal texts
 * give one stored pointer, that new texts are numbered in insertion order from 100, and that
 * release followed by init restores the starting numbering and returns the allocator memory.
 */
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/text/identifiers.h"
#include "runtime/text/intern_table.h"
#include "runtime/text/text_bytes.h"
#include "tests/runtime/string_fixture.h"

namespace {

class InternTableTest : public StringTest {
 protected:
  InternTable& interns() { return runtime().interns; }
  // Hashes exactly the given bytes, so embedded NULs count; with literal left false the table
  // copies the text instead of keeping the caller's buffer.
  const char* intern(const std::string& text, bool literal = false) {
    auto length = static_cast<uint32_t>(text.size());
    return interns().intern_chars(text.data(), length, hash_bytes(text.data(), length), literal);
  }
  // Distinct texts that share long prefixes, so chains hold near misses.
  static std::string numbered(uint32_t n, std::size_t width = 12) {
    // Left-pads with underscores up to width; e.g. numbered(7) is "______name_7", 12 characters. A
    // text already that long is left unchanged.
    std::string s = "name_" + std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), '_');
    return s;
  }
};

TEST_F(InternTableTest, PredefinedIdentifiersAreTheFirstEntriesInOrder) {
  // 99 texts but 100 entries: entries 1 to 99 hold the predefined names, and number 0 names none
  // of them.
  EXPECT_EQ(interns().text_count(), 99u);
  EXPECT_EQ(interns().entry_count(), 100u);
  for (uint32_t n = 1; n <= PREDEFINED_IDENTIFIER_COUNT; ++n) {
    const char* name = predefined_identifier_name(n);
    ASSERT_NE(name, nullptr) << n;
    EXPECT_STREQ(interns().entry(n).chars, name) << n;
    ScriptValue id = predefined_identifier(n);
    EXPECT_TRUE(ScriptValue::raw_equal(id, ScriptIdentifier(std::string(name).c_str()))) << name;
    // Names of three bytes or fewer become small strings with no entry; e.g. "if" is small, while
    // "else" is interned.
    EXPECT_EQ(id.type(), std::strlen(name) <= 3 ? TYPE_SMALL_STRING : TYPE_INTERNED_STRING) << name;
    if (id.type() == TYPE_INTERNED_STRING) {
      EXPECT_EQ(identifier_number(id), n) << name;
    }
  }
  // Numbers outside 1 to 99 have no predefined name.
  EXPECT_EQ(predefined_identifier_name(0), nullptr);
  EXPECT_EQ(predefined_identifier_name(100), nullptr);
}

TEST_F(InternTableTest, EqualTextsInternToOnePointerFromAnyBuffer) {
  const std::vector<std::string> texts = {
      "abcd",
      "abce",
      "abcdefg",
      "abcdefgh",
      std::string(47, 'k'),
      std::string(48, 'k'),
      std::string(47, 'k') + "l",
      std::string(300, 'z'),
      std::string("nul\0inside", 10),
      std::string("nul\0insidf", 10),
      "\x82\xA0\x82\xA2\x82\xA4",
  };
  std::set<const char*> pointers;
  for (const std::string& t : texts) {
    // Two separate buffers, so equal results cannot come from reusing the caller's pointer.
    std::string copy_a = t;
    std::string copy_b = t;
    const char* first = intern(copy_a);
    const char* second = intern(copy_b);
    EXPECT_EQ(first, second) << t;
    // A non-literal text is copied, never kept.
    EXPECT_NE(first, copy_a.data());
    EXPECT_EQ(std::string(first, t.size()), t);
    // Stored copies end in a NUL, even when the text has embedded NULs.
    EXPECT_EQ(first[t.size()], '\0');
    pointers.insert(first);
    // An identifier built from raw bytes and one converted from a string value with the same bytes
    // must be the same value.
    ScriptValue x = ScriptIdentifier(copy_a.data(), static_cast<uint32_t>(t.size()));
    ScriptValue y = identifier_from_string(ScriptString(copy_b.data(), static_cast<uint32_t>(t.size())));
    EXPECT_TRUE(ScriptValue::raw_equal(x, y)) << t;
  }
  // One pointer per text: near misses such as 47 and 48 'k's, or texts that differ only after an
  // embedded NUL, stay apart.
  EXPECT_EQ(pointers.size(), texts.size()) << "different texts must stay different";
}

TEST_F(InternTableTest, LongLiteralsAreKeptShortOnesCopied) {
  static const char long_literal[] = "a long literal name";
  static const char short_literal[] = "short";
  // This literal's own array becomes the entry's characters, while the five-byte literal below is
  // copied.
  EXPECT_EQ(string_chars(make_identifier(long_literal, sizeof long_literal - 1)), long_literal);
  EXPECT_NE(string_chars(make_identifier(short_literal, sizeof short_literal - 1)), short_literal);
  // A text first interned as a copy stays that copy when a literal asks.
  std::string transient = "another long name";
  const char* copied = intern(transient);
  static const char same[] = "another long name";
  EXPECT_EQ(string_chars(make_identifier(same, sizeof same - 1)), copied);
}

TEST_F(InternTableTest, FindDoesNotStore) {
  const std::string text = "never interned";
  uint32_t hash = hash_bytes(text.data(), static_cast<uint32_t>(text.size()));
  // find on an absent text returns nullptr and leaves only the 99 predefined texts counted.
  EXPECT_EQ(interns().find(text.data(), static_cast<uint32_t>(text.size()), hash), nullptr);
  EXPECT_EQ(interns().text_count(), 99u);
  const char* stored = intern(text);
  EXPECT_EQ(interns().find(text.data(), static_cast<uint32_t>(text.size()), hash), stored);
}

TEST_F(InternTableTest, LongTextsInternDistinctly) {
  for (std::size_t length : {std::size_t{65535}, std::size_t{65536}, std::size_t{100000}}) {
    std::string a(length, 'm');
    std::string b = a;
    // The texts differ only in their last byte, so a comparison that stops short of the full
    // length would merge them.
    b.back() = 'n';
    ScriptValue x = ScriptIdentifier(a.data(), static_cast<uint32_t>(length));
    ScriptValue y = ScriptIdentifier(b.data(), static_cast<uint32_t>(length));
    EXPECT_FALSE(ScriptValue::raw_equal(x, y)) << length;
    EXPECT_EQ(string_data_size(x), length);
    EXPECT_EQ(text_of(x), a);
    EXPECT_EQ(text_of(y), b);
    // Interning the same bytes again yields the same value.
    EXPECT_TRUE(ScriptValue::raw_equal(x, ScriptIdentifier(a.data(), static_cast<uint32_t>(length))));
  }
}

TEST_F(InternTableTest, TextsLongerThanTheTagLengthFieldKeepTheirLength) {
  // 2^26 + 5 bytes; the middle byte is changed so the whole text has to be compared.
  const std::size_t length = (std::size_t{1} << 26) + 5;
  std::string text(length, 'w');
  text[length / 2] = 'v';
  ScriptValue id = ScriptIdentifier(text.data(), static_cast<uint32_t>(length));
  ASSERT_EQ(id.type(), TYPE_INTERNED_STRING);
  EXPECT_EQ(string_data_size(id), length);
  EXPECT_EQ(string_view_of(id), text);
  // The first text interned after the predefined ones gets number 100.
  EXPECT_EQ(identifier_number(id), 100u);
}

TEST_F(InternTableTest, NumerousTextsInternDistinctlyAndNumberInOrder) {
  const uint32_t count = 70000;
  std::vector<const char*> stored(count);
  for (uint32_t i = 0; i < count; ++i) stored[i] = intern(numbered(i));
  EXPECT_EQ(interns().text_count(), 99u + count);
  // After 70099 texts the table has at least one bucket per text.
  EXPECT_GE(interns().bucket_count(), interns().text_count());
  for (uint32_t i = 0; i < count; ++i) {
    std::string text = numbered(i);
    ASSERT_EQ(intern(text), stored[i]) << text;
    ASSERT_EQ(std::string(stored[i]), text);
    // Numbering follows insertion: the i-th new text is entry 100 + i.
    ASSERT_EQ(interns().index_of(stored[i]), 100u + i);
  }
  EXPECT_EQ(std::set<const char*>(stored.begin(), stored.end()).size(), count);
}

TEST_F(InternTableTest, EveryStorageKindKnowsItsNumber) {
  // Kept literals (more of them than the first literal index table holds),
  // block texts and heap copies, interleaved.
  static std::vector<std::string> literals;
  // The vector is static so that kept literal buffers outlive the identifiers pointing into them;
  // it is cleared because it persists between runs.
  literals.clear();
  for (uint32_t i = 0; i < 300; ++i) literals.push_back(numbered(i, 16) + "_kept");
  // The next number to hand out; each iteration adds three entries in turn, one kept, one block,
  // one copied.
  uint32_t expected = interns().entry_count();
  for (uint32_t i = 0; i < 300; ++i) {
    std::string block_text = numbered(i, 10);
    std::string copied = numbered(i, 60);
    const std::string& literal = literals[i];
    ScriptValue kept = make_identifier(literal.data(), static_cast<uint32_t>(literal.size()));
    // The kept literal's entry points into the vector's own string buffer.
    ASSERT_EQ(string_chars(kept), literal.data());
    EXPECT_EQ(identifier_number(kept), expected++);
    EXPECT_EQ(identifier_number(ScriptIdentifier(block_text.c_str())), expected++);
    EXPECT_EQ(identifier_number(ScriptIdentifier(copied.c_str())), expected++);
  }
  EXPECT_EQ(identifier_number(ScriptString("ab")), 0u) << "small names have no entry";
  EXPECT_EQ(identifier_number(ScriptString("a heap string")), 0u);
}

TEST_F(InternTableTest, NumberingIsTheSameOnEveryRun) {
  std::vector<std::string> texts;
  // 7919 and 1000 share no factor, so i * 7919 % 1000 gives 500 distinct values in a scattered
  // order.
  for (uint32_t i = 0; i < 500; ++i) texts.push_back(numbered(i * 7919u % 1000u, 20));
  std::vector<uint32_t> first;
  for (const std::string& t : texts)
    first.push_back(identifier_number(ScriptIdentifier(t.data(), static_cast<uint32_t>(t.size()))));
  // release then init brings the table back to only the predefined names, so interning the same
  // texts in the same order must repeat every number.
  interns().release();
  interns().init();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& t = texts[i];
    EXPECT_EQ(identifier_number(ScriptIdentifier(t.data(), static_cast<uint32_t>(t.size()))), first[i]);
  }
}

TEST_F(InternTableTest, ReleaseReturnsEveryBlock) {
  // Block texts and copies big enough to come from the allocator library
  // (smaller copies come from the pools, which keep their chunks).
  for (uint32_t i = 0; i < 3000; ++i) intern(numbered(i, i % 2 ? 10 + i % 38 : 300 + i % 100));
  interns().release();
  // Everything allocated since before init, the predefined entries included, must be given back.
  EXPECT_EQ(outstanding(), outstanding_before_interns());
  interns().init();  // the fixture releases again
}

TEST_F(InternTableTest, InternValuePassesAbsentValuesAndNamesThrough) {
  // Null, undefined and false pass through unchanged.
  for (const ScriptValue& v : {null_value, undefined_value, ScriptValue::from_bool(false)})
    EXPECT_TRUE(ScriptValue::raw_equal(intern_value(v), v));
  ScriptValue small = ScriptString("ab");
  EXPECT_TRUE(ScriptValue::raw_equal(intern_value(small), small));
  ScriptValue heap = ScriptString("heap text");
  ScriptValue interned = intern_value(heap);
  EXPECT_EQ(interned.type(), TYPE_INTERNED_STRING);
  // A heap string becomes the interned identifier equal to make_identifier over the same bytes.
  EXPECT_TRUE(ScriptValue::raw_equal(interned, make_identifier("heap text", 9)));
  static const char literal[] = "literal text";
  ScriptValue from_literal = intern_value(ScriptString::from_literal(literal));
  EXPECT_EQ(string_chars(from_literal), literal) << "a literal's characters need no copy";
  // Converting an already interned value gives that same value.
  EXPECT_TRUE(ScriptValue::raw_equal(identifier_from_string(interned), interned));
}

// A literal's identifier is the one its text interns to, predefined or not.
TEST_F(InternTableTest, LiteralIdentifiersMatchTheirText) {
  EXPECT_TRUE(ScriptValue::raw_equal(make_identifier("name", 4), ScriptIdentifier("name")));
  EXPECT_TRUE(ScriptValue::raw_equal(make_identifier("update", 6), ScriptIdentifier("update")));
  EXPECT_TRUE(ScriptValue::raw_equal(make_identifier("collision", 9), ScriptIdentifier("collision")));
  // A literal spelled like a predefined name yields that predefined identifier, not a new entry.
  EXPECT_TRUE(ScriptValue::raw_equal(make_identifier("serial_save", 11), predefined_identifier(ID_SERIAL_SAVE)));
}

}  // namespace
