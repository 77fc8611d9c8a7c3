/*
 * Tests the container classes as scripts see them: construction by calling the class, members with
 * declared parameter classes and defaults, operators looked up by the class of their argument, and
 * the block_first/block_next iteration protocol. Every call goes through the fixture's
 * make/send/keyed helpers, and each refusal is read back as an error key through take_error().
 */
#include "bound_fixture.h"
#include "runtime/library/array.h"
#include "runtime/library/map.h"
#include "runtime/library/values.h"

namespace {

class BoundContainers : public BoundTest {};

TEST_F(BoundContainers, CallingArrayMakesOneOfTheGivenSize) {
  ScriptValue empty = make("Array");
  ASSERT_NE(array_of(empty), nullptr);
  EXPECT_EQ(array_of(empty)->length(), 0);
  // An Int argument gives that many slots, each undefined.
  ScriptValue three = make("Array", {I(3)});
  ASSERT_EQ(array_of(three)->length(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(array_of(three)->elements[i].is_undefined());
  // A Float size is refused, not truncated.
  make("Array", {F(1.5f)});
  EXPECT_EQ(take_error(), "XRE1001");
}

TEST_F(BoundContainers, ArrayMembersTakeTheirDeclaredClassesAndDefaults) {
  ScriptValue a = make("Array");
  // Builds [10, 20, 30], which every later check in this test uses.
  for (int32_t i : {10, 20, 30}) send(a, "push_back", {I(i)});
  // size and length are the same member value, not just members with equal results.
  EXPECT_TRUE(ScriptValue::raw_equal(member(a, "size"), member(a, "length")));
  EXPECT_EQ(send(a, "length").as_int(), 3);
  EXPECT_EQ(text(send(a, "to_s")), "[10, 20, 30]");
  EXPECT_EQ(text(send(a, "join")), "102030");
  EXPECT_EQ(text(send(a, "join", {S("-")})), "10-20-30");
  // slice(-2) counts from the end of three elements, so it starts at index 1; n defaults to 1,
  // which gives [20].
  EXPECT_EQ(text(send(send(a, "slice", {I(-2)}), "to_s")), "[20]");  // n defaults to 1
  EXPECT_EQ(text(send(send(a, "slice", {I(1), I(2)}), "to_s")), "[20, 30]");

  struct Bad {
    const char* name;
    std::initializer_list<ScriptValue> args;
    const char* key;
  };
  // Each row names a member, arguments that break its declared parameters (wrong class, too few,
  // too many) and the key expected.
  const Bad bad[] = {{"slice", {F(1.0f)}, "XRE1001"},       {"join", {I(1)}, "XRE1001"},
                     {"insert", {S("x"), I(1)}, "XRE1001"}, {"push_back", {}, "XRE1006"},
                     {"size", {I(1)}, "XRE1007"},           {"slice", {I(0), I(1), I(2)}, "XRE1006"}};
  for (const Bad& b : bad) {
    send(a, b.name, b.args);
    EXPECT_EQ(take_error(), b.key) << b.name;
  }
  // None of the refused calls changed the array.
  EXPECT_EQ(array_of(a)->length(), 3);
}

TEST_F(BoundContainers, OperatorsAreKeyedByTheirArgumentClass) {
  ScriptValue a = make("Array", {I(2)});
  ScriptValue int_class = class_value(&class_record_Int);
  // Keyed by Int, op_at and op_call resolve to the same member.
  EXPECT_TRUE(ScriptValue::raw_equal(keyed(a, "op_at", int_class), keyed(a, "op_call", int_class)));
  // Index -1 on the two-slot array sets slot 1, which the next line reads back.
  call_on(a, keyed(a, "op_set_at", int_class), {I(-1), S("last")});
  EXPECT_EQ(text(call_on(a, keyed(a, "op_at", int_class), {I(1)})), "last");
  ScriptValue array_class = class_value(&class_record_Array);
  // The clone compares equal under the Array-keyed op_eq.
  EXPECT_TRUE(call_on(a, keyed(a, "op_eq", array_class), {send(a, "clone")}).truthy());

  ScriptValue m = make("Map");
  ScriptValue any_class = class_value(&class_record_Any);
  // Map operators are keyed by Any, so a string key reaches them.
  call_on(m, keyed(m, "op_set_at", any_class), {S("k"), I(7)});
  EXPECT_EQ(call_on(m, keyed(m, "op_at", any_class), {S("k")}).as_int(), 7);
  EXPECT_EQ(send(m, "size").as_int(), 1);
}

TEST_F(BoundContainers, IterationStepsDeliverTheIteratorAndTheLoopValues) {
  ScriptValue a = make("Array");
  send(a, "push_back", {S("x")});
  std::vector<ScriptValue> first = send_n(a, "block_first", {I(99)}, 2);  // arguments ignored
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(text(first[1]), "x");
  // block_next on the returned iterator, past the only element, gives null in both slots.
  std::vector<ScriptValue> end = send_n(first[0], "block_next", {}, 2);
  EXPECT_TRUE(end[0].is_null());
  EXPECT_TRUE(end[1].is_null());

  ScriptValue m = make("Map");
  send(m, "insert", {S("k"), I(1)});
  // Maps deliver the iterator, then the key and the value, so three results are asked for.
  std::vector<ScriptValue> pair = send_n(m, "block_first", {}, 3);
  EXPECT_EQ(text(pair[1]), "k");
  EXPECT_EQ(pair[2].as_int(), 1);
  std::vector<ScriptValue> done = send_n(pair[0], "block_next", {}, 3);
  for (const ScriptValue& v : done) EXPECT_TRUE(v.is_null());

  // A two-value Values steps to another Values as its iterator, with 1 as the first loop value.
  std::vector<ScriptValue> values = send_n(make_values2(I(1), I(2)), "block_next", {}, 2);
  EXPECT_EQ(values[1].as_int(), 1);
  EXPECT_EQ(values[0].type(), uint32_t(TYPE_VALUES));
}

TEST_F(BoundContainers, SetsAndMapsShareMembersButNotTheirText) {
  ScriptValue s = make("Set");
  ASSERT_NE(map_of(s), nullptr);
  // A Set is a map underneath: insert takes a key and a truth value. to_s lists only the key
  // inserted with true, while length counts both entries.
  send(s, "insert", {S("a"), ScriptValue::from_bool(true)});
  send(s, "insert", {S("b"), ScriptValue::from_bool(false)});
  EXPECT_EQ(text(send(s, "to_s")), "[a]");
  EXPECT_EQ(send(s, "length").as_int(), 2);
  ScriptValue m = make("Map");
  send(m, "set_default_value", {I(0)});
  EXPECT_EQ(send(m, "default_value").as_int(), 0);
  // After a default value is set, the map still prints as empty.
  EXPECT_EQ(text(send(m, "to_s")), "[:]");
}

TEST_F(BoundContainers, AMemberCalledOnAnotherReceiverIsRefused) {
  // A member taken from an Array refuses a Map receiver when called, and the block_next of a
  // Values refuses an Int.
  ScriptValue size = member(make("Array"), "size");
  call_on(make("Map"), size);
  EXPECT_EQ(take_error(), "XRE1001");
  ScriptValue next = member(make_values1(I(1)), "block_next");
  call_on(I(3), next);
  EXPECT_EQ(take_error(), "XRE1001");
}

}  // namespace
