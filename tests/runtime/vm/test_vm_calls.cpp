/*
 * Tests calls through the interpreter. The cases cover recursive script closures, argument-count
 * checks and fitting a callee's results to the count its caller needs. They also cover native
 * descriptors that check parameter classes and convert Ints, parameter defaults with named
 * arguments, and lambdas. call_with(fn, args, need) runs one call and hands back need results.
 * Several tests check afterwards that only the root frame is left, which shows the call or its
 * error unwound fully.
 */
#include "code_units.h"
#include "runtime/vm/function.h"
#include "runtime/vm/native.h"
#include "runtime/library/values.h"
#include "values_ints.h"
#include "vm/vm_fixture.h"

namespace {

using VmCalls = VmTest;

// fib as a file-local closure calling itself through the file variable.
ScriptValue fib_unit() {
  // Running the unit returns the fib closure as its first result. The closure finds itself through
  // the unit's file variable.
  Assembler as;
  return fib_unit(as);
}

TEST_F(VmCalls, RecursiveScriptCallsReturnThroughTheLoop) {
  ScriptValue unit = fib_unit();
  ScriptValue fib = call_with(unit, {})[0];
  ASSERT_EQ(fib.type(), TYPE_FUN);
  // fib(20) = 6765 passes through thousands of nested script calls. No frame may be left over
  // afterwards.
  EXPECT_EQ(call_with(fib, {I(20)})[0].as_int(), 6765);
  EXPECT_EQ(pending_key(), "");
  EXPECT_EQ(current_interpreter()->frames.size(), 1);  // only the root frame is left
}

TEST_F(VmCalls, ArgumentCountsAreChecked) {
  ScriptValue fib = call_with(fib_unit(), {})[0];
  // Both too few and too many arguments raise XRE1006 with an undefined result. The frame count
  // afterwards shows that neither failed call left a frame behind.
  EXPECT_TRUE(call_with(fib, {})[0].is_undefined());
  EXPECT_EQ(pending_key(), "XRE1006");
  clear_pending();
  call_with(fib, {I(1), I(2)});
  EXPECT_EQ(pending_key(), "XRE1006");
  clear_pending();
  EXPECT_EQ(current_interpreter()->frames.size(), 1);
}

// A function returning `count` Ints 1..count, to a caller needing `need`.
std::vector<ScriptValue> returning(int count, int need) {
  // Register i is loaded with i+1, and the first count registers are returned. So count 3 returns
  // 1, 2, 3.
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  for (int i = 0; i < count; ++i) as.emit(Insn(OP_LOAD_SMALL_INT).b(1, i).b(2, i + 1));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, count));
  return call_with(as.finish(), {}, need);
}

TEST_F(VmCalls, ResultsAreFittedToWhatTheCallerNeeds) {
  // One result to three slots is padded with undefined. Five results to two slots keep 1 and fold
  // the surplus 2..5 into a Values chain in the last slot. Zero results leave every slot
  // undefined.
  auto three = returning(1, 3);
  EXPECT_EQ(three[0].as_int(), 1);
  EXPECT_TRUE(three[1].is_undefined());
  EXPECT_TRUE(three[2].is_undefined());
  auto two = returning(5, 2);
  EXPECT_EQ(two[0].as_int(), 1);
  EXPECT_EQ(values_ints(two[1]), (std::vector<int>{2, 3, 4, 5}));
  auto none = returning(0, 2);
  EXPECT_TRUE(none[0].is_undefined() && none[1].is_undefined());
}

TEST_F(VmCalls, ATrailingValuesIsSpreadIntoTheResults) {
  // The call is opened by hand so that registers can be set directly. make_values2(7,8) has its
  // tail replaced by make_values2(8,9), which gives the chain 7, 8, 9. The chain in register 0,
  // fitted to three registers, spreads across registers 0 to 2. return_nothing closes the call
  // that open_call opened.
  Interpreter* in = current_interpreter();
  in->open_call(0);
  in->ensure_registers(in->register_base, 8);
  in->reg(0) = make_values2(I(7), I(8));
  static_cast<Values*>(in->reg(0).object())->tail = make_values2(I(8), I(9));
  in->fit_value_count(0, 1, 3);
  EXPECT_EQ(in->reg(0).as_int(), 7);
  EXPECT_EQ(in->reg(1).as_int(), 8);
  EXPECT_EQ(in->reg(2).as_int(), 9);
  // The chain 1, 2, 3 fitted to two registers gives 1, then a chain of 2, 3. The surplus folds
  // into the last register, as with a callee's results.
  in->reg(3) = make_values2(I(1), I(2));
  static_cast<Values*>(in->reg(3).object())->tail = make_values2(I(2), I(3));
  in->fit_value_count(3, 1, 2);
  EXPECT_EQ(in->reg(3).as_int(), 1);
  EXPECT_EQ(values_ints(in->reg(4)), (std::vector<int>{2, 3}));
  in->return_nothing();
}

// --- native functions ----------------------------------------------------------------

void add_thunk(NativeCallArgs* a) { a->result = ScriptValue::from_int(a->args[0].as_int() + a->args[1].as_int()); }
// The receiver's class comes first, followed by one class per parameter. The call checks each
// argument against its class before add_thunk reads args as Ints.
HostClassRecord* const add_classes[] = {&class_record_Any, &class_record_Int, &class_record_Int};
const NativeMethodDescriptor add_descriptor{add_thunk, add_classes, 1, 2, 0, 0};

void half_thunk(NativeCallArgs* a) { a->result = ScriptValue::from_float(a->args[0].as_float() / 2); }
HostClassRecord* const half_classes[] = {&class_record_Any, &class_record_Float};
const NativeMethodDescriptor half_descriptor{half_thunk, half_classes, 1, 1, 0, 0};

// Returns its two parameters as two results.
void pair_thunk(NativeCallArgs* a) { a->interpreter->return_values({a->args[0], a->args[1]}); }
// pair_thunk sets no result. It hands both arguments to return_values, so the call yields two
// results.
HostClassRecord* const pair_classes[] = {&class_record_Any, &class_record_Any, &class_record_Any};
const NativeMethodDescriptor pair_descriptor{pair_thunk, pair_classes, 1, 2, 0, 0};

// Passing a Float where an Int is declared raises XRE1001. An Int passed where a Float is declared
// arrives as Float 3.0, so half returns 1.5 rather than the 1 an Int division would give.
TEST_F(VmCalls, NativeDescriptorsCheckCountAndTypeAndConvertInts) {
  ScriptValue add = descriptor_value(&add_descriptor);
  EXPECT_EQ(call_with(add, {I(2), I(40)})[0].as_int(), 42);
  call_with(add, {I(2)});
  EXPECT_EQ(pending_key(), "XRE1006");
  clear_pending();
  call_with(add, {I(2), ScriptValue::from_float(1.5f)});
  EXPECT_EQ(pending_key(), "XRE1001");  // a Float is not an Int
  clear_pending();
  ScriptValue half = descriptor_value(&half_descriptor);
  ScriptValue r = call_with(half, {I(3)})[0];
  EXPECT_TRUE(r.is_float());  // the Int was taken as a Float
  EXPECT_EQ(r.as_float(), 1.5f);
}

// The defaults are registered on the class under the parameter names a and b. find_member then
// fetches pair bound as a native method.
TEST_F(VmCalls, ParameterDefaultsAndNamedArguments) {
  ScriptValue k = script_class();
  Class* c = Class::of(k);
  ScriptValue name = id("pair");
  bind_method(c, name, &pair_descriptor);
  set_parameter_default(c, id("a"), I(100));
  set_parameter_default(c, id("b"), I(200));
  ScriptValue pair = *c->find_member(name, undefined_value, false, nullptr, nullptr);
  ASSERT_EQ(pair.type(), TYPE_NATIVE_METHOD);

  auto both = call_with(pair, {}, 2);
  EXPECT_EQ(both[0].as_int(), 100);
  EXPECT_EQ(both[1].as_int(), 200);
  auto one = call_with(pair, {I(1)}, 2);  // a from the argument, b from its default
  EXPECT_EQ(one[0].as_int(), 1);
  EXPECT_EQ(one[1].as_int(), 200);

  // begin_call_n(2) opens a call that wants two results. The named argument b overrides its
  // default of 200, so the second result, at result_register+1, is 5.
  Interpreter* in = begin_call_n(2);
  in->add_argument(I(1));
  in->add_named_argument(id("b"), I(5));
  invoke_value(pair, in);
  in->take_results();
  EXPECT_EQ(in->reg(in->result_register + 1).as_int(), 5);

  in = begin_call_n(2);
  // A name that matches no parameter raises XRE1036. take_results still runs, which closes the
  // call before the error is cleared.
  in->add_named_argument(id("nope"), I(5));
  invoke_value(pair, in);
  in->take_results();
  EXPECT_EQ(pending_key(), "XRE1036");
  clear_pending();
}

// --- lambdas and Arguments ------------------------------------------------------------

TEST_F(VmCalls, LambdasFitTheirArgumentsToTheirVariables) {
  // With three arguments the first variable gets 1 and the rest get a Values chain of 2, 3. With
  // only one argument the rest is undefined.
  ScriptValue lambda = first_and_rest_lambda();
  ASSERT_EQ(lambda.type(), TYPE_LAMBDA);
  auto packed = call_with(lambda, {I(1), I(2), I(3)}, 2);
  EXPECT_EQ(packed[0].as_int(), 1);
  EXPECT_EQ(values_ints(packed[1]), (std::vector<int>{2, 3}));
  auto short_call = call_with(lambda, {I(1)}, 2);
  EXPECT_EQ(short_call[0].as_int(), 1);
  EXPECT_TRUE(short_call[1].is_undefined());
}

}  // namespace
