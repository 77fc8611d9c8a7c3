/*
 * Checks which storage form each string constructor picks, and that every form reads back the same
 * bytes. make_with sends one text through the assign constructor, ScriptString::literal or
 * make_identifier. The table test then checks type(), the contents, the trailing NUL and the zero
 * reserved field. Later tests use the StringTest fixture's outstanding() to track heap bodies;
 * they also cover zeroed make_heap buffers, StringBytes copies, how non-strings read, and the form
 * concat and concat_values return.
 */
#include <cstring>
#include <string>
#include <vector>

#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "tests/runtime/string_fixture.h"

namespace {

// Selects which of the three constructors make_with calls for a case.
enum class Maker { Assign, Literal, Identifier };

ScriptValue make_with(Maker maker, const std::string& text) {
  auto length = static_cast<uint32_t>(text.size());
  switch (maker) {
    case Maker::Assign:
      return ScriptString(text.data(), length);
    case Maker::Literal:
      return ScriptString::literal(text.data(), length);
    case Maker::Identifier:
      return make_identifier(text.data(), length);
  }
  // Reached only when maker holds a value outside the three enumerators; it then yields a default
  // ScriptValue.
  return ScriptValue();
}

struct FormCase {
  const char* label;
  std::string text;
  Maker maker;
  uint32_t type;
};

class StringForms : public StringTest {};

TEST_F(StringForms, EachMakerChoosesTheFormByLengthAndCharacters) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // one four-byte UTF-8 character
  // The cases' texts live in the table for the whole test, so literal forms
  // may keep pointers to them.
  static const std::vector<FormCase> cases = {
      {"empty assign", "", Maker::Assign, TYPE_SMALL_STRING},
      {"empty literal", "", Maker::Literal, TYPE_SMALL_STRING},
      {"two assign", "ab", Maker::Assign, TYPE_SMALL_STRING},
      {"three literal", "abc", Maker::Literal, TYPE_SMALL_STRING},
      {"three identifier", "abc", Maker::Identifier, TYPE_SMALL_STRING},
      {"four assign", "abcd", Maker::Assign, TYPE_HEAP_STRING},
      {"four literal", "abcd", Maker::Literal, TYPE_LITERAL_STRING},
      {"four identifier", "abcd", Maker::Identifier, TYPE_INTERNED_STRING},
      {"one character assign", emoji, Maker::Assign, TYPE_INTERNED_STRING},
      {"one character literal", emoji, Maker::Literal, TYPE_INTERNED_STRING},
      {"character and a half", emoji + "a", Maker::Assign, TYPE_HEAP_STRING},
      {"inner NUL", std::string("ab\0cd", 5), Maker::Assign, TYPE_HEAP_STRING},
  };
  // Up to three bytes stay small with every maker. Four plain bytes split by maker into heap,
  // literal and interned forms. A single four-byte character is interned even through assign and
  // literal, but one extra byte or an inner NUL gives a heap string.
  for (const FormCase& c : cases) {
    ScriptValue v = make_with(c.maker, c.text);
    EXPECT_EQ(v.type(), c.type) << c.label;
    EXPECT_TRUE(v.is_string()) << c.label;
    EXPECT_EQ(text_of(v), c.text) << c.label;
    // Indexing one past the text checks for the terminator, even in the inner NUL case, whose size
    // counts the NUL inside.
    EXPECT_EQ(string_chars(v)[c.text.size()], '\0') << c.label << ": every form ends in NUL";
    EXPECT_EQ(v.reserved, 0u) << c.label;
  }
}

TEST_F(StringForms, SmallStringsKeepTheUnusedPayloadZeroSoEqualTextsAreIdentical) {
  // Only the first two bytes are used. The differing tails QQ and ZZ must leave no trace in the
  // small payload, or raw_equal would tell the two values apart.
  char first[] = "xyQQ";
  char second[] = "xyZZ";
  ScriptValue a = ScriptString(first, 2);
  ScriptValue b = ScriptString(second, 2);
  EXPECT_TRUE(ScriptValue::raw_equal(a, b));
  EXPECT_FALSE(ScriptValue::raw_equal(a, ScriptString("xz")));
  EXPECT_TRUE(ScriptValue::raw_equal(ScriptString(""), empty_string));
  // Joining two empty parts must also come out as the empty small string.
  EXPECT_TRUE(is_empty_string(ScriptString::concat("", 0, "", 0)));
  EXPECT_FALSE(is_empty_string(ScriptString("a")));
}

TEST_F(StringForms, LiteralKeepsTheCallersPointer) {
  static const char text[] = "a literal of some length";
  ScriptValue v = ScriptString::from_literal(text);
  // The value points at text itself rather than at a copy, and its size of 24 leaves out the
  // array's closing NUL.
  EXPECT_EQ(string_chars(v), text);
  EXPECT_EQ(string_data_size(v), sizeof text - 1);
}

TEST_F(StringForms, CopiedFormsDoNotDependOnTheSourceBuffer) {
  std::string buffer = "transient text";
  ScriptValue heap = ScriptString(buffer.data(), static_cast<uint32_t>(buffer.size()));
  ScriptValue name = ScriptIdentifier(buffer.data(), static_cast<uint32_t>(buffer.size()));
  // Overwriting the source after both values exist shows that each value took its own copy.
  std::memset(buffer.data(), 'x', buffer.size());
  EXPECT_EQ(text_of(heap), "transient text");
  EXPECT_EQ(text_of(name), "transient text");
}

TEST_F(StringForms, HeapBodiesCountOwnersAndAreFreedWithTheLastOne) {
  // Counting from a baseline keeps the test independent of allocations made before it.
  const std::size_t baseline = outstanding();
  {
    ScriptValue v = ScriptString::make_heap(1000);
    EXPECT_EQ(v.object()->count, 1) << "the factory hands over the first reference";
    EXPECT_GT(outstanding(), baseline);
    // Copying the value adds an owner and reset removes one, while v itself keeps the body alive.
    ScriptValue copy = v;
    EXPECT_EQ(v.object()->count, 2);
    copy.reset();
    EXPECT_EQ(v.object()->count, 1);
  }
  // Leaving the scope drops the last owner, so the allocation count is back at the baseline.
  EXPECT_EQ(outstanding(), baseline);
  // A fresh string nobody keeps is released at the end of the statement.
  (void)ScriptString(std::string(600, 'q').c_str());
  EXPECT_EQ(outstanding(), baseline);
}

TEST_F(StringForms, MakeHeapGivesAZeroedWritableBuffer) {
  ScriptValue v = ScriptString::make_heap(5);
  char* chars = heap_string_chars(v);
  ASSERT_NE(chars, nullptr);
  // make_heap(5) must give five zero bytes plus a zero terminator, hence six bytes are read.
  EXPECT_EQ(std::string(chars, 6), std::string(6, '\0'));
  std::memcpy(chars, "hello", 5);
  EXPECT_EQ(text_of(v), "hello");
  // A small string has no heap buffer, so it gives nullptr.
  EXPECT_EQ(heap_string_chars(ScriptString("hi")), nullptr);
}

TEST_F(StringForms, StringBytesOutlivesTheValueItWasMadeFrom) {
  ScriptValue small = ScriptString("ab");
  ScriptValue heap = ScriptString("a heap string");
  StringBytes small_bytes(small);
  StringBytes heap_bytes(heap);
  // The small value is replaced and the heap one reset before reading, which shows each
  // StringBytes holds its own bytes.
  small = ScriptString("zz");
  heap.reset();
  EXPECT_EQ(small_bytes.view(), "ab");
  EXPECT_EQ(heap_bytes.view(), "a heap string");
}

TEST_F(StringForms, NonStringsReadAsEmpty) {
  // Null, undefined and an integer all read as an empty string that is not in identifier form.
  for (const ScriptValue& v : {null_value, undefined_value, ScriptValue::from_int(1234)}) {
    EXPECT_EQ(string_data_size(v), 0u);
    EXPECT_STREQ(string_chars(v), "");
    EXPECT_FALSE(is_identifier_form(v));
  }
}

struct ConcatCase {
  std::string a;
  std::string b;
  uint32_t type;
};

TEST_F(StringForms, ConcatChoosesTheFormOfTheResult) {
  const std::vector<ConcatCase> cases = {
      {"", "", TYPE_SMALL_STRING},
      {"", "ab", TYPE_SMALL_STRING},
      {"a", "bc", TYPE_SMALL_STRING},
      {"ab", "cd", TYPE_HEAP_STRING},
      {"", "abcdef", TYPE_HEAP_STRING},
      {"abcdef", "", TYPE_HEAP_STRING},
      {"", "\xF0\x9F\x98\x80", TYPE_INTERNED_STRING},  // an empty part: assign of the other
      {"\xF0\x9F", "\x98\x80", TYPE_HEAP_STRING},
      {std::string("a\0", 2), std::string("\0b", 2), TYPE_HEAP_STRING},
  };
  // Results of up to three bytes are small and longer ones are heap strings. The split four-byte
  // character shows that two non-empty parts give a heap string even when the joined bytes form
  // one character, unlike the empty-part case.
  for (const ConcatCase& c : cases) {
    ScriptValue v = ScriptString::concat(c.a.data(), static_cast<uint32_t>(c.a.size()), c.b.data(),
                                         static_cast<uint32_t>(c.b.size()));
    EXPECT_EQ(v.type(), c.type) << c.a << "+" << c.b;
    EXPECT_EQ(text_of(v), c.a + c.b);
    // concat_values takes two ScriptValues rather than raw bytes and must give the same text.
    ScriptValue from_values = concat_values(ScriptString(c.a.data(), static_cast<uint32_t>(c.a.size())),
                                            ScriptString(c.b.data(), static_cast<uint32_t>(c.b.size())));
    EXPECT_EQ(text_of(from_values), c.a + c.b);
  }
}

}  // namespace
