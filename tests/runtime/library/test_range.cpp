/*
 * Tests the script range classes through message sends. op_range picks IntRange, FloatRange or
 * ChRange from the operand types, and its kind argument decides which ends are included. each and
 * the block_first/block_next protocol yield the members, and op_in tests membership. The
 * constructors and Range's named kind constants are checked as well. The fixture helpers build and
 * read values. pending_key reads the raised error key, and clear_pending resets it so the next
 * case starts with no error.
 */
#include <climits>
#include <string>
#include <utility>

#include "range_fixture.h"
#include "runtime/iteration/range.h"
#include "runtime/iteration/range_iter.h"

namespace {

using Ranges = RangeTest;

// One row per kind, for the range 1 op_range 3: the Ints it yields, and the begin and end it
// reports. In every row, begin is the first value yielded and end is one past the last (closed
// 1..3 yields 1, 2, 3 with begin 1 and end 4).
struct KindCase {
  int32_t kind;
  std::vector<int32_t> yields;
  int32_t begin;
  int32_t end;
};

TEST_F(Ranges, IntRangeKindsChooseTheEnds) {
  const KindCase cases[] = {
      {RANGE_CLOSED, {1, 2, 3}, 1, 4},
      {RANGE_LEFT_OPEN_RIGHT_CLOSED, {2, 3}, 2, 4},
      {RANGE_LEFT_CLOSED_RIGHT_OPEN, {1, 2}, 1, 3},
      {RANGE_OPEN, {2}, 2, 3},
  };
  for (const KindCase& c : cases) {
    // The kind travels as a third Int argument after the right end.
    ScriptValue r = send(I(1), "op_range", {I(3), I(c.kind)});
    ASSERT_NE(range_of(r), nullptr);
    EXPECT_EQ(class_of(r), host_class(&class_record_IntRange));
    EXPECT_EQ(ints_of(send(r, "each")), c.yields) << "kind " << c.kind;
    // Reading the range itself, rather than its each iterator, must give the same values.
    EXPECT_EQ(ints_of(r), c.yields) << "block_first through Iterable, kind " << c.kind;
    EXPECT_EQ(send(r, "begin").as_int(), c.begin);
    EXPECT_EQ(send(r, "end").as_int(), c.end);
    EXPECT_EQ(send(r, "kind").as_int(), c.kind);
  }
}

// A range is empty when left exceeds right, or when an open range has equal ends; a closed range
// with equal ends yields that one value.
TEST_F(Ranges, AnEmptyIntRangeYieldsNothing) {
  EXPECT_TRUE(ints_of(new_int_range(5, 3, RANGE_CLOSED)).empty());
  EXPECT_TRUE(ints_of(new_int_range(3, 3, RANGE_OPEN)).empty());
  EXPECT_EQ(ints_of(new_int_range(3, 3, RANGE_CLOSED)), std::vector<int32_t>{3});
}

// Iteration must stop exactly at INT_MAX and start at INT_MIN without stepping past the Int
// limits.
TEST_F(Ranges, IntLimitsIterateAndContainTheirEnds) {
  ScriptValue top = new_int_range(INT_MAX - 2, INT_MAX, RANGE_CLOSED);
  EXPECT_EQ(ints_of(top), (std::vector<int32_t>{INT_MAX - 2, INT_MAX - 1, INT_MAX}));
  ScriptValue bottom = new_int_range(INT_MIN, INT_MIN + 1, RANGE_CLOSED);
  EXPECT_EQ(ints_of(bottom), (std::vector<int32_t>{INT_MIN, INT_MIN + 1}));
  ScriptValue whole = new_int_range(1, INT_MAX, RANGE_CLOSED);
  EXPECT_TRUE(send(I(INT_MAX), "op_in", {whole}).truthy());
  EXPECT_TRUE(send(I(1), "op_in", {whole}).truthy());
  EXPECT_FALSE(send(I(0), "op_in", {whole}).truthy());
  EXPECT_FALSE(send(I(INT_MIN), "op_in", {whole}).truthy());
  // A left-open range starting at the largest Int is empty, not wrapped.
  ScriptValue past = new_int_range(INT_MAX, INT_MAX, RANGE_LEFT_OPEN_RIGHT_CLOSED);
  // The begin of this range would be INT_MAX + 1, so a wrapped begin would show up here as INT_MIN
  // being yielded or contained.
  EXPECT_TRUE(ints_of(past).empty());
  EXPECT_FALSE(send(I(INT_MIN), "op_in", {past}).truthy());
  EXPECT_TRUE(send(I(INT_MIN), "op_in", {new_int_range(INT_MIN, INT_MIN, RANGE_CLOSED)}).truthy());
}

struct MemberCase {
  ScriptValue x;
  ScriptValue range;
  bool inside;
};

// The expected answers fit a test against the half-open begin and end: closed 1..2 spans [1, 3),
// so Float 2.5 is in and 3.0 is not. Float ranges apply the kind to their ends directly, and an
// Int is compared against Float ends.
TEST_F(Ranges, MembershipByKindAndNumberType) {
  const MemberCase cases[] = {
      {F(1.5f), new_int_range(1, 2, RANGE_CLOSED), true},
      {F(2.5f), new_int_range(1, 2, RANGE_CLOSED), true},
      {F(3.0f), new_int_range(1, 2, RANGE_CLOSED), false},
      {F(0.5f), new_int_range(1, 2, RANGE_CLOSED), false},
      {F(2.5f), new_float_range(1.0f, 2.5f, RANGE_CLOSED), true},
      {F(2.5f), new_float_range(1.0f, 2.5f, RANGE_LEFT_CLOSED_RIGHT_OPEN), false},
      {F(1.0f), new_float_range(1.0f, 2.5f, RANGE_LEFT_OPEN_RIGHT_CLOSED), false},
      {I(1), new_float_range(1.0f, 2.5f, RANGE_CLOSED), true},
      {I(1), new_float_range(1.0f, 2.5f, RANGE_OPEN), false},
      {I(3), new_float_range(1.0f, 2.5f, RANGE_CLOSED), false},
      {I(3), new_int_range(1, 3, RANGE_CLOSED), true},
      {I(3), new_int_range(1, 3, RANGE_LEFT_CLOSED_RIGHT_OPEN), false},
      {I(1), new_int_range(1, 3, RANGE_LEFT_OPEN_RIGHT_CLOSED), false},
  };
  for (const MemberCase& c : cases) {
    EXPECT_EQ(send(c.x, "op_in", {c.range}).truthy(), c.inside)
        << std::string(string_chars(send(c.x, "to_s"))) << " in range of kind " << range_of(c.range)->kind;
    // No mix of Int and Float operands may leave an error raised.
    EXPECT_EQ(pending_key(), "");
  }
}

// One Float operand on either side is enough to make a FloatRange.
TEST_F(Ranges, RangeOperatorsPickTheRangeClass) {
  struct Case {
    ScriptValue left, right;
    HostClassRecord* record;
  };
  const Case cases[] = {
      {I(1), I(2), &class_record_IntRange},
      {I(1), F(2.5f), &class_record_FloatRange},
      {F(0.5f), F(2.5f), &class_record_FloatRange},
      {F(0.5f), I(2), &class_record_FloatRange},
  };
  for (const Case& c : cases) {
    ScriptValue r = send(c.left, "op_range", {c.right, I(RANGE_OPEN)});
    ASSERT_NE(range_of(r), nullptr);
    EXPECT_EQ(class_of(r), host_class(c.record));
    EXPECT_EQ(range_of(r)->kind, RANGE_OPEN);
  }
  // The Int end of a mixed range is stored widened to Float, whichever side it is on.
  ScriptValue mixed = send(I(1), "op_range", {F(2.5f), I(0)});
  EXPECT_TRUE(range_of(mixed)->left.is_float());
  EXPECT_FLOAT_EQ(range_of(mixed)->left.as_float(), 1.0f);
  ScriptValue widened = send(F(0.5f), "op_range", {I(2), I(0)});
  EXPECT_TRUE(range_of(widened)->right.is_float());
}

TEST_F(Ranges, ConstructorsHoldTheirEnds) {
  // A plain Range holds ends of any type, here a String, and its kind defaults to 0 when omitted.
  ScriptValue plain = construct(class_record_Range, {S("a"), I(4)});
  EXPECT_EQ(class_of(plain), host_class(&class_record_Range));
  EXPECT_EQ(std::string(string_chars(send(plain, "left"))), "a");
  EXPECT_EQ(send(plain, "right").as_int(), 4);
  EXPECT_EQ(send(plain, "kind").as_int(), 0);
  ScriptValue ints = construct(class_record_IntRange, {I(2), I(4), I(1)});
  EXPECT_EQ(ints_of(ints), (std::vector<int32_t>{2, 3}));
  // A Float is no Int: the ends of an IntRange are checked.
  construct(class_record_IntRange, {I(2), F(4.7f)});
  // clear_pending is needed so the later checks do not see this error.
  EXPECT_EQ(pending_key(), "XRE1001");
  clear_pending();
  // FloatRange, unlike IntRange, accepts an Int end and stores it as a Float.
  ScriptValue floats = construct(class_record_FloatRange, {I(1), F(2.0f)});
  EXPECT_TRUE(send(floats, "left").is_float());
  Class* range_class = host_class(&class_record_Range);
  for (auto [name, kind] :
       {std::pair{"CLOSED", RANGE_CLOSED}, std::pair{"LEFT_CLOSED_RIGHT_OPEN", RANGE_LEFT_CLOSED_RIGHT_OPEN},
        std::pair{"LEFT_OPEN_RIGHT_CLOSED", RANGE_LEFT_OPEN_RIGHT_CLOSED}, std::pair{"OPEN", RANGE_OPEN}}) {
    // The kind numbers are also reachable as constants on Range's class, looked up by name.
    const ScriptValue* constant = range_class->find_member(id(name), undefined_value, true, nullptr, nullptr);
    EXPECT_EQ(constant->as_int(), kind) << name;
  }
}

// Characters step by their code from left to right; a reversed pair such as c..a yields nothing.
TEST_F(Ranges, CharacterRangesStepByCode) {
  ScriptValue r = send(S("a"), "op_range", {S("c"), I(0)});
  EXPECT_EQ(class_of(r), host_class(&class_record_ChRange));
  EXPECT_EQ(strings_of(r), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(strings_of(send(r, "each")), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(strings_of(send(S("c"), "op_range", {S("a"), I(0)})).empty());
}

TEST_F(Ranges, CharacterRangesNeedClosedSingleCharacters) {
  struct Case {
    const char* left;
    const char* right;
    int32_t kind;
    const char* key;
  };
  const Case cases[] = {
      {"ab", "c", 0, "XRE1023"},
      {"a", "", 0, "XRE1023"},
      {"a", "c", RANGE_LEFT_CLOSED_RIGHT_OPEN, "XRE1025"},
      {"a", "c", RANGE_OPEN, "XRE1025"},
  };
  for (const Case& c : cases) {
    send(S(c.left), "op_range", {S(c.right), I(c.kind)});
    EXPECT_EQ(pending_key(), c.key) << c.left << ".." << c.right;
    clear_pending();
  }
}

TEST_F(Ranges, ACharacterRangeWithAnUnreachableEndStops) {
  // Direct construction skips op_range's single-character check, so the right end can never be
  // reached; the cap of 100000 lets the test see that iteration stops by itself.
  ScriptValue r = construct(class_record_ChRange, {S("a"), S("abcdefghijk")});
  EXPECT_TRUE(strings_of(r, 100000).size() < 100000);
}

// The iterator returned by each is shared. block_first on it does not restart but advances like
// block_next, so 1..4 gives 1, then 2, then 3. Sending each to it returns the same object. Each
// send_n gives two results: the iterator, or null when done, and the value.
TEST_F(Ranges, SharedIteratorsInterleave) {
  ScriptValue it = send(new_int_range(1, 4, RANGE_CLOSED), "each");
  EXPECT_EQ(send_n(it, "block_next", 2)[1].as_int(), 1);
  EXPECT_EQ(send_n(it, "block_first", 2)[1].as_int(), 2);
  EXPECT_EQ(send(it, "each").payload, it.payload);
  std::vector<ScriptValue> last = send_n(it, "block_next", 2);
  EXPECT_EQ(last[1].as_int(), 3);
  send_n(it, "block_next", 2);
  std::vector<ScriptValue> done = send_n(it, "block_next", 2);
  EXPECT_TRUE(done[0].is_null());
  EXPECT_TRUE(done[1].is_null());
}

}  // namespace
