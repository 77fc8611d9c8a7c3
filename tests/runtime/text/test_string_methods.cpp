/*
 * Checks the members reached through string_members: to_i and to_f number parsing, ascii, equality
 * and ordering across storage forms, interning, and the three concatenation members. It also
 * checks character ranges through ch_range_contains and ch_range_step. The StringMethods fixture
 * builds every input with the assign constructor, so each input's form follows from its length.
 * Tests that deal in two-byte codes call use_sjis first.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/iteration/ch_range_steps.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_methods.h"
#include "tests/runtime/string_fixture.h"

namespace {

namespace sm = string_members;

class StringMethods : public StringTest {
 protected:
  static ScriptValue str(const std::string& text) {
    return ScriptString(text.data(), static_cast<uint32_t>(text.size()));
  }
};

struct IntCase {
  std::string text;
  int32_t expected;
};

TEST_F(StringMethods, ToIReadsEveryByteAsADigit) {
  // to_i folds in each byte as its code minus '0'. 12a gives 12*10+49 = 169, and 1 2 gives 1*10-16
  // = -6 and then -58. Only one leading sign is taken, so in --1 the second minus counts as -3 and
  // the result is -(-3*10+1) = 29. Values wrap at 32 bits, so 4294967296 gives 0 and 2147483648
  // gives the minimum.
  const std::vector<IntCase> cases = {
      {"10", 10},
      {"-7", -7},
      {"+5", 5},
      {"12a", 169},
      {"", 0},
      {"-", 0},
      {"007", 7},
      {"1 2", -58},
      {"4294967296", 0},
      {"2147483648", std::numeric_limits<int32_t>::min()},
      {"--1", -((-3) * 10 + 1)},
  };
  for (const IntCase& c : cases) EXPECT_EQ(sm::to_i(str(c.text)).as_int(), c.expected) << c.text;
  EXPECT_TRUE(sm::to_i(str("1")).is_int());
}

struct FloatCase {
  std::string text;
  float expected;
};

TEST_F(StringMethods, ToFReadsSignDigitsAndOnePoint) {
  // to_f stops at the first byte that is neither a digit nor the first point, so 1.2.3 gives 1.2
  // and 1e5 gives 1. Input with no digits gives 0, and 16777217 rounds to the nearest float. Fifty
  // nines overflow to infinity, and a 1 after sixty zeros underflows to 0.
  const std::vector<FloatCase> cases = {
      {"1.5", 1.5f},
      {"-2.25", -2.25f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"0.1", 0.1f},
      {"1.2.3", 1.2f},
      {"12ab", 12.0f},
      {"1e5", 1.0f},
      {"", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"abc", 0.0f},
      {"inf", 0.0f},
      {"nan", 0.0f},
      {"16777217", 16777216.0f},
      {std::string(50, '9'), std::numeric_limits<float>::infinity()},
      {"-" + std::string(50, '9'), -std::numeric_limits<float>::infinity()},
      {"0." + std::string(60, '0') + "1", 0.0f},
  };
  for (const FloatCase& c : cases) {
    ScriptValue v = sm::to_f(str(c.text));
    // Every input yields a float value, even text with no number in it.
    EXPECT_TRUE(v.is_float()) << c.text;
    EXPECT_EQ(v.as_float(), c.expected) << c.text;
  }
}

TEST_F(StringMethods, AsciiOfFirstByte) {
  // Empty text gives -1. In these cases bytes at or above 0x80 give 255, and lower bytes give
  // their own code.
  const std::vector<IntCase> cases = {{"", -1}, {"A", 65}, {"\x7f", 127}, {"\x82\xA0", 255}, {"\x80", 255}};
  for (const IntCase& c : cases) EXPECT_EQ(sm::ascii(str(c.text)).as_int(), c.expected);
}

TEST_F(StringMethods, ComparisonAcrossForms) {
  static const char literal[] = "abcd";
  const std::vector<ScriptValue> same = {str("abcd"), ScriptString::from_literal(literal), make_identifier("abcd", 4)};
  // Equal text compares equal whichever of the heap, literal and identifier forms each side uses.
  for (const ScriptValue& a : same)
    for (const ScriptValue& b : same) EXPECT_TRUE(sm::op_eq(a, b).truthy());
  EXPECT_FALSE(sm::op_eq(str("abcd"), str("abce")).truthy());
  // The trailing NUL makes the texts differ, because the length counts it.
  EXPECT_FALSE(sm::op_eq(str("ab"), str(std::string("ab\0", 3))).truthy());

  struct LessCase {
    std::string a, b;
    bool less;
  };
  const std::vector<LessCase> cases = {{"b", "aa", true},         {"ab", "ac", true},     {"ac", "ab", false},
                                       {"ab", "ab", false},       {"\x7f", "\x80", true}, {"", "a", true},
                                       {"abcdef", "abcdeg", true}};
  // op_lt orders by length first, so b is below aa, and then by unsigned bytes, so 0x7f is below
  // 0x80.
  for (const LessCase& c : cases) EXPECT_EQ(sm::op_lt(str(c.a), str(c.b)).truthy(), c.less) << c.a << " < " << c.b;
}

TEST_F(StringMethods, InternAndIsInterned) {
  ScriptValue small = str("ab");
  ScriptValue heap = str("abcdef");
  ScriptValue literal = ScriptString::from_literal("abcdefgh");
  ScriptValue name = make_identifier("abcdef", 6);
  // Small strings and identifiers count as interned; heap and literal strings do not.
  EXPECT_TRUE(sm::is_interned(small).truthy());
  EXPECT_TRUE(sm::is_interned(name).truthy());
  EXPECT_FALSE(sm::is_interned(heap).truthy());
  EXPECT_FALSE(sm::is_interned(literal).truthy());
  EXPECT_TRUE(ScriptValue::raw_equal(sm::intern(small), small));
  // Interning a heap or literal string gives the same value as making the identifier directly,
  // while a small string comes back unchanged.
  EXPECT_TRUE(ScriptValue::raw_equal(sm::intern(heap), name));
  EXPECT_TRUE(ScriptValue::raw_equal(sm::intern(literal), ScriptIdentifier("abcdefgh")));
  // to_s and clone both give back a value that is raw_equal to the heap string.
  EXPECT_TRUE(ScriptValue::raw_equal(sm::to_s(heap), heap));
  EXPECT_TRUE(ScriptValue::raw_equal(sm::clone(heap), heap));
}

TEST_F(StringMethods, CatMembersConcatenate) {
  for (auto member : {sm::cat, sm::op_cat, sm::op_cat_assign}) {
    ScriptValue joined = member(str("ab"), str("cd"));
    EXPECT_EQ(text_of(joined), "abcd");
    // ab plus cd is four bytes, so it becomes a heap string, while a plus b stays small.
    EXPECT_EQ(joined.type(), TYPE_HEAP_STRING);
    EXPECT_EQ(member(str("a"), str("b")).type(), TYPE_SMALL_STRING);
  }
}

// What a string's op_in on a ChRange answers (bind_ranges.cpp).
TEST_F(StringMethods, InACharacterRangeUsesCharacterCodeOrder) {
  use_sjis();
  ScriptValue a = str("a");
  ScriptValue c = str("c");
  struct InCase {
    std::string text;
    bool inside;
  };
  const std::vector<InCase> cases = {{"a", true},  {"b", true},   {"c", true}, {"d", false},
                                     {"`", false}, {"aa", false}, {"", false}};
  // Only one-character texts from a to c count. The backquote just below a and the d just above c
  // are out, as are aa and the empty text.
  for (const InCase& k : cases) EXPECT_EQ(ch_range_contains(a, c, str(k.text)), k.inside) << k.text;
}

std::vector<std::string> ch_range_walk(const ScriptValue& start, const ScriptValue& end, int limit = 100) {
  std::vector<std::string> seen;
  ScriptValue current = start;
  ScriptValue yielded;
  while (limit-- > 0 && ch_range_step(current, end, yielded)) seen.emplace_back(string_view_of(yielded));
  return seen;
}

TEST_F(StringMethods, ChRangeStepsIncludeTheEnd) {
  EXPECT_EQ(ch_range_walk(str("a"), str("c")), (std::vector<std::string>{"a", "b", "c"}));
  // A start past the end yields nothing, and equal ends yield exactly once.
  EXPECT_EQ(ch_range_walk(str("c"), str("a")), std::vector<std::string>{});
  EXPECT_EQ(ch_range_walk(str("z"), str("z")), std::vector<std::string>{"z"});
  use_sjis();
  // The two-byte codes step by their last byte from the start to the end, both included.
  EXPECT_EQ(ch_range_walk(str("\x82\xA0"), str("\x82\xA2")),
            (std::vector<std::string>{"\x82\xA0", "\x82\xA1", "\x82\xA2"}));
  // Single bytes chain into two-byte codes: 0xFF is followed by 0x01 0x00.
  EXPECT_EQ(ch_range_walk(str("\xfe"), str(std::string("\x01\x00", 2))),
            (std::vector<std::string>{"\xfe", "\xff", std::string("\x01\x00", 2)}));
}

}  // namespace
