/*
 * Tests Arguments, Code and Fiber from the script side. Arguments are made by calling the class
 * with an ordered Array and a named Map, then read by position or by name and iterated as
 * key/value pairs. The Code and Fiber checks confirm that their members refuse a receiver of
 * another class.
 */
#include "bound_fixture.h"
#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/library/map.h"

namespace {

class BoundFunctions : public BoundTest {
 protected:
  // Arguments ("a", "b", name: "c"), made by calling the class.
  static ScriptValue sample() {
    ScriptValue ordered = make("Array");
    send(ordered, "push_back", {S("a")});
    send(ordered, "push_back", {S("b")});
    ScriptValue named = make("Map");
    send(named, "insert", {S("name"), S("c")});
    // The Array supplies the positional arguments and the Map the named ones; length counts only
    // the two positional ones.
    return make("Arguments", {ordered, named});
  }
};

TEST_F(BoundFunctions, CallingArgumentsDefaultsToNoArguments) {
  ScriptValue none = make("Arguments");
  ASSERT_NE(Arguments::of(none), nullptr);
  EXPECT_EQ(send(none, "size").as_int(), 0);
  // With no arguments, both parts read null rather than empty containers.
  EXPECT_TRUE(send(none, "ordered_arguments").is_null());
  EXPECT_TRUE(send(none, "named_arguments").is_null());
  EXPECT_EQ(text(send(none, "to_s")), "()");
}

TEST_F(BoundFunctions, ArgumentsAnswerByIndexAndByName) {
  ScriptValue args = sample();
  EXPECT_EQ(send(args, "length").as_int(), 2);
  EXPECT_EQ(text(send(args, "to_s")), "(0:a, 1:b, name:c)");
  ScriptValue int_class = class_value(&class_record_Int);
  ScriptValue string_class = class_value(&StringBody::host_class);
  EXPECT_EQ(text(call_on(args, keyed(args, "op_at", int_class), {I(1)})), "b");
  // An index past the end reads undefined instead of raising.
  EXPECT_TRUE(call_on(args, keyed(args, "op_at", int_class), {I(5)}).is_undefined());
  EXPECT_EQ(text(call_on(args, keyed(args, "op_at", string_class), {S("name")})), "c");
  // By name alone, op_at dispatches on its argument's class.
  EXPECT_EQ(text(send(args, "op_at", {I(0)})), "a");
  EXPECT_EQ(text(send(args, "op_at", {S("name")})), "c");
}

TEST_F(BoundFunctions, ArgumentsIterateAsKeyValuePairs) {
  // pairs gives positions first, then names; the position keys are Ints, so they are turned into
  // text through to_s.
  ScriptValue it = send(sample(), "pairs");
  std::vector<std::string> seen;
  // Four steps are allowed for three pairs, so the loop ends on the null iterator, not on the cap.
  for (int step = 0; step < 4; ++step) {
    std::vector<ScriptValue> r = send_n(it, "block_next", {}, 3);
    if (r[0].is_null()) break;
    seen.push_back(text(send(r[1], "to_s")) + ":" + text(r[2]));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0:a", "1:b", "name:c"}));
}

TEST_F(BoundFunctions, FiberAndCodeMembersRefuseOtherReceivers) {
  Assembler a;
  // An empty unit: finish only appends the closing raise.
  ScriptValue unit = a.finish();
  // A unit defines "filelocal" as itself; the class's member says the same.
  ScriptValue filelocal = class_member(builtin("Code"), "filelocal");
  EXPECT_TRUE(ScriptValue::raw_equal(call_on(unit, filelocal), unit));
  EXPECT_EQ(text(send(unit, "inspect")), "");
  call_on(make("Array"), filelocal);
  EXPECT_EQ(take_error(), "XRE1001");
  ScriptValue fiber_class = builtin("Fiber");
  // Each Fiber member is looked up on the class, must exist, and then refuses an Int receiver.
  for (const char* name : {"is_alive", "to_fiber", "block_next", "reset"}) {
    ScriptValue m = class_member(fiber_class, name);
    ASSERT_FALSE(m.is_undefined()) << name;
    call_on(I(1), m);
    EXPECT_EQ(take_error(), "XRE1001") << name;
  }
}

}  // namespace
