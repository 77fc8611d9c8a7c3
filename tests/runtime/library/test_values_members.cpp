/*
 * Tests the members of Values, a chain built from a head value and the rest of the chain. values3
 * makes a chain of three by putting one Int in front of a two-value chain. size, op_at, to_s and
 * op_eq walk the whole chain. block_next yields the head and passes the rest on as the next
 * iterator. A chain whose head refers to itself must print with a [...] marker and stop comparing
 * with an error message.
 */
#include "container_fixture.h"
#include "runtime/core/memory.h"
#include "runtime/library/values.h"

namespace {

class ValuesMembers : public ContainerTest {
 protected:
  static ScriptValue values3(int32_t a, int32_t b, int32_t c) {
    ScriptValue rest = make_values2(I(b), I(c));
    // Raw storage from runtime_alloc is initialised with the first value and the rest, then
    // wrapped by adopt.
    auto* v = static_cast<Values*>(runtime_alloc(sizeof(Values)));
    v->init(I(a), rest);
    return ScriptValue::adopt(v);
  }
};

TEST_F(ValuesMembers, SizeIndexAndText) {
  ScriptValue v = values3(1, 2, 3);
  EXPECT_EQ(values_members::size(v).as_int(), 3);
  EXPECT_EQ(values_members::size(make_values1(I(9))).as_int(), 1);
  struct Case {
    int32_t i;
    ScriptValue expected;
  };
  // A negative index gives the first value, and an index past the end gives undefined.
  const Case cases[] = {{-5, I(1)}, {0, I(1)}, {1, I(2)}, {2, I(3)}, {3, undefined_value}, {7, undefined_value}};
  for (const Case& c : cases) EXPECT_TRUE(ScriptValue::raw_equal(values_members::op_at(v, I(c.i)), c.expected)) << c.i;
  EXPECT_EQ(text(values_members::to_s(v)), "(1, 2, 3)");
  EXPECT_EQ(text(values_members::to_s(make_values2(I(1), S("a")))), "(1, a)");
}

TEST_F(ValuesMembers, EqualityWalksBothChains) {
  struct Case {
    ScriptValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {make_values2(I(1), I(2)), make_values2(I(1), I(2)), true},
      {make_values2(I(1), I(2)), values3(1, 2, 3), false},
      {values3(1, 2, 3), make_values2(I(1), I(2)), false},
      {make_values2(I(1), I(2)), make_values2(I(1), I(3)), false},
      {make_values1(S("some text")), make_values1(ScriptString::from_literal("some text")), true},
  };
  for (const Case& c : cases) EXPECT_EQ(values_members::op_eq(c.a, c.b).truthy(), c.equal);
}

TEST_F(ValuesMembers, BlockNextYieldsEachValueThenHandsOverToZero) {
  ScriptValue cursor = values3(1, 2, 3);
  std::vector<int32_t> seen;
  // Each step hands on the rest of the chain; the last hand-over is the Int 0 rather than another
  // Values.
  while (cursor.type() == TYPE_VALUES) {
    IterationResults r = values_members::block_next(cursor);
    ASSERT_EQ(r.count, 2);
    seen.push_back(r[1].as_int());
    cursor = r.iterator();
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(ScriptValue::raw_equal(cursor, I(0)));  // the Int 0's block_next ends the loop
  ScriptValue a = new_array(0);
  // assign spreads the chain's values into the array as separate elements.
  array_members::assign(a, values3(4, 5, 6));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{4, 5, 6}));
}

TEST_F(ValuesMembers, ASelfContainingValuesPrintsAndComparesSafely) {
  ScriptValue v = make_values2(I(1), I(2));
  // Makes the chain its own head, so printing and comparing would recurse without a guard.
  static_cast<Values*>(v.object())->head = v;
  EXPECT_EQ(text(values_members::to_s(v)), "([...], 2)");
  ScriptValue w = make_values2(I(1), I(2));
  static_cast<Values*>(w.object())->head = w;
  EXPECT_FALSE(values_members::op_eq(v, w).truthy());
  // rfind from position 0 checks only that the message starts with this text.
  EXPECT_EQ(take_error_message().rfind("comparison too deep", 0), 0u);
  // Restores plain heads so neither chain refers to itself after the test.
  static_cast<Values*>(v.object())->head = I(0);
  static_cast<Values*>(w.object())->head = I(0);
}

}  // namespace
