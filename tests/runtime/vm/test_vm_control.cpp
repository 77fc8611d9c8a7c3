/*
 * Tests control flow in the interpreter. The cases cover raise and catch, a finally that runs and
 * then re-raises, and an uncaught error unwinding with its backtrace. They also cover fibers that
 * yield, resume, finish, reset and halt, and classes whose bodies build them and whose calls
 * construct instances. The remaining cases are a property read reusing its target's register,
 * stores into class variables against cached lookups, runaway recursion, and a very large spread.
 * Most tests end by checking that frames, value_stack, try_stack or scope_stack are back at their
 * base. That state is shared with the next test.
 */
#include "code_units.h"
#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/function.h"
#include "runtime/object/lookup_cache.h"
#include "vm/vm_fixture.h"

namespace {

using VmControl = VmTest;

// File variables are held in the unit's values_of_class, in the order given to file_scope.
ScriptValue file_var(const ScriptValue& unit, int i) { return Code::of(unit)->values_of_class()[i]; }

// The string is raised from a constant and arrives wrapped as a RuntimeError. exception_text
// begins with the 18 characters "RuntimeError: boom". The value and try stacks must be empty once
// the catch is done.
TEST_F(VmControl, ACatchReceivesTheRaisedValue) {
  Assembler as;
  ScriptValue unit =
      raise_and_catch_unit(as, Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(ScriptString::from_literal("boom"))));
  // A raised string arrives as a RuntimeError carrying it as its message.
  ScriptValue r = call_with(unit, {})[0];
  ExceptionObject* e = ExceptionObject::of(r);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(string_view_of(e->message), "boom");
  EXPECT_EQ(string_view_of(exception_text(r)).substr(0, 18), "RuntimeError: boom");
  EXPECT_EQ(pending_key(), "");
  EXPECT_EQ(current_interpreter()->value_stack.size(), 0);
  EXPECT_EQ(current_interpreter()->try_stack.size(), 0);
}

TEST_F(VmControl, AFinallyRunsAndTheExceptionGoesOn) {
  Assembler as;
  as.file_scope({"seen"});
  as.function(0, 0, 0, 0, 0, 5);
  // ENTER_TRY is patched with a handler entry that can be made only once the finally's address is
  // known.
  int try_at = as.emit(Insn(OP_ENTER_TRY));
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(ScriptString::from_literal("x"))));
  as.emit(Insn(OP_STACK_PUSH).b(1, 0));
  as.emit(Insn(OP_RAISE));
  // The finally stores 7 into file variable 0, and POP_RETURN then lets the raise continue. So the
  // call returns undefined, 7 is stored, and the "x" error is still pending at the native caller.
  int finally_at = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 3).b(2, 7));
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 3).w(1, 0));
  as.emit(Insn(OP_POP_RETURN));
  as.patch(try_at, 1, as.handler(0, finally_at, 0));
  ScriptValue unit = as.finish();
  EXPECT_TRUE(call_with(unit, {})[0].is_undefined());
  EXPECT_EQ(file_var(unit, 0).as_int(), 7);
  Interpreter* in = current_interpreter();
  ASSERT_TRUE(in->exception_pending());
  ASSERT_NE(ExceptionObject::of(in->pending_exception), nullptr);
  EXPECT_EQ(string_view_of(ExceptionObject::of(in->pending_exception)->message), "x");
  clear_pending();
  EXPECT_EQ(in->frames.size(), 1);
  EXPECT_EQ(in->value_stack.size(), 0);
}

TEST_F(VmControl, AnUncaughtErrorUnwindsEveryFrameToTheNativeCaller) {
  // top level -> outer -> inner, which divides by zero.
  Assembler as;
  // inner and outer are file variables 0 and 1, so each body can fetch the other through
  // OP_GET_FILE_VAR.
  as.file_scope({"inner", "outer"});
  as.function(0, 0, 0, 0, 0, 5);
  int c1 = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(c1, 2, 3);
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  int c2 = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(c2, 2, 3);
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 1));
  as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 1));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  // as.here() marks where inner's body starts. The body is then assembled inline, and the later
  // patch points the closure at it.
  int inner = as.here();
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 1));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 1).b(2, 0));
  // Dividing 1 by 0 raises XRE1024 deep inside two script calls. Nothing catches it on the way
  // out.
  as.emit(Insn(OP_DIVIDE).b(1, 2).b(2, 0).b(3, 1).b(4, 3));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 2).b(2, 1));
  int outer = as.here();
  as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  as.patch(c1, 1, as.function(inner, 0, 0, 0, 0, 0, {}, "inner"));
  as.patch(c2, 1, as.function(outer, 0, 0, 0, 0, 0, {}, "outer"));
  EXPECT_TRUE(call_with(as.finish(), {})[0].is_undefined());
  EXPECT_EQ(pending_key(), "XRE1024");
  Interpreter* in = current_interpreter();
  // One backtrace line per abandoned call, innermost first.
  ExceptionObject* e = ExceptionObject::of(in->pending_exception);
  ASSERT_NE(e, nullptr);
  Array* lines = array_of(e->backtrace);
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->length(), 3);
  EXPECT_NE(string_view_of(lines->elements[0]).find("in inner"), std::string_view::npos);
  EXPECT_NE(string_view_of(lines->elements[1]).find("in outer"), std::string_view::npos);
  EXPECT_NE(string_view_of(e->message).find("XRE1024"), std::string_view::npos);
  // The unwind must return the frames to the single root frame, empty the scope stack and reset
  // register_base to 0.
  EXPECT_EQ(in->frames.size(), 1);
  EXPECT_EQ(in->scope_stack.size(), 0);
  EXPECT_EQ(in->register_base, 0);
}

// A fiber that yields 1, then yields back whatever it was resumed with.
ScriptValue echo_fiber(bool with_finally) {
  // closure_returning_top_level makes running the unit return the fiber. The first yield gives 1.
  // The second yields register 0, which then holds the value the resume passed. With with_finally
  // set, a finally writes 99 into file variable "cleaned".
  Assembler as;
  as.file_scope({"cleaned"});
  int closure = closure_returning_top_level(as);
  int body = as.here();
  int try_at = with_finally ? as.emit(Insn(OP_ENTER_TRY)) : -1;
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 1));
  as.emit(Insn(OP_YIELD_VALUES).b(1, 1).b(2, 1).b(3, 0).b(4, 1));
  as.emit(Insn(OP_YIELD_VALUES).b(1, 2).b(2, 0).b(3, 1).b(4, 1));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
  if (with_finally) {
    int finally_at = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 3).b(2, 99));
    as.emit(Insn(OP_SET_FILE_VAR).b(1, 3).w(1, 0));
    as.emit(Insn(OP_POP_RETURN));
    as.patch(try_at, 1, as.handler(0, finally_at, 0));
  }
  as.patch(closure, 1, as.function(body, 0, 0, 0, 0, 6));
  ScriptValue unit = as.finish();
  ScriptValue fiber = call_with(unit, {})[0];
  // Keep the unit reachable through the fiber's code.
  return fiber;
}

TEST_F(VmControl, FibersYieldResumeAndFinish) {
  ScriptValue fiber = echo_fiber(false);
  ASSERT_EQ(fiber.type(), TYPE_FIBER);
  auto* f = static_cast<Fiber*>(fiber.object());
  // The first call yields 1. Resuming with 42 yields 42 back, and the third call runs to the end
  // with no result. Once finished, the fiber is no longer alive and has released its interpreter.
  // Further calls give undefined without any error.
  EXPECT_EQ(call_with(fiber, {})[0].as_int(), 1);
  EXPECT_TRUE(f->alive);
  EXPECT_EQ(call_with(fiber, {I(42)})[0].as_int(), 42);
  EXPECT_TRUE(call_with(fiber, {})[0].is_undefined());
  EXPECT_FALSE(f->alive);
  EXPECT_TRUE(f->interpreter.is_null());
  EXPECT_TRUE(call_with(fiber, {})[0].is_undefined());  // finished: nothing
  EXPECT_EQ(pending_key(), "");
  // Reset starts it over.
  EXPECT_TRUE(Fiber::reset(f));
  EXPECT_EQ(call_with(fiber, {})[0].as_int(), 1);
}

TEST_F(VmControl, HaltingASuspendedFiberRunsItsFinally) {
  ScriptValue fiber = echo_fiber(true);
  auto* f = static_cast<Fiber*>(fiber.object());
  EXPECT_EQ(call_with(fiber, {})[0].as_int(), 1);
  // Halting the fiber while it is suspended inside the try runs the finally, which stores 99. It
  // does so without leaving an error pending, and the fiber ends up dead.
  Fiber::halt(f);
  EXPECT_FALSE(f->alive);
  Code* unit = static_cast<Method*>(f)->code_unit();
  EXPECT_EQ(unit->values_of_class()[0].as_int(), 99);
  EXPECT_EQ(pending_key(), "");
  EXPECT_TRUE(call_with(fiber, {})[0].is_undefined());
}

TEST_F(VmControl, YieldOutsideAFiberRaises) {
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  // A YIELD_VALUES executed by a plain function call raises XRE1012.
  as.emit(Insn(OP_YIELD_VALUES).b(1, 0).b(2, 0).b(3, 0).b(4, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
  call_with(as.finish(), {});
  EXPECT_EQ(pending_key(), "XRE1012");
}

// class Box { initialize (x) { @v = x }  get () { @v } }
ScriptValue box_class() {
  // begin_class_unit returns the field record that both methods use. get reads the record's field
  // 0. initialize stores into that field and then returns 77, which construction discards.
  Assembler as;
  int record = begin_class_unit(as, 3, 1);
  int c1 = define_method(as, 1, as.identifier("get"));
  int c2 = define_method(as, 2, as.identifier("initialize"));
  as.emit(Insn(OP_END_CLASS).b(1, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  int get = as.here();
  as.emit(Insn(OP_GET_FIELD).b(1, 0).w(1, record).b(4, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  int init = as.here();
  as.emit(Insn(OP_SET_FIELD).b(1, -1).w(1, record).b(4, 0));
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 77));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  as.patch(c1, 1, as.function(get, 0, 0, 0, 0, 5, {}, "get"));
  as.patch(c2, 1, as.function(init, 1, 1, 1, 1, 5, {"x"}, "initialize"));
  return call_with(as.finish(), {})[0];
}

TEST_F(VmControl, ClassesAreBuiltByTheirBodiesAndConstructInstances) {
  ScriptValue box = box_class();
  Class* c = Class::of(box);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pending_key(), "");
  ScriptValue instance = call_with(box, {I(5)})[0];
  EXPECT_EQ(pending_key(), "");
  ASSERT_EQ(instance.type(), TYPE_OBJECT);  // the instance, not initialize's 77
  EXPECT_TRUE(is_instance_of(instance, c));
  int32_t access;
  ScriptValue get = *cached_lookup(box, id("get"), &access);
  // The test requires a non-negative access before it uses the found member.
  ASSERT_GE(access, 0);
  EXPECT_EQ(call_on(instance, get).as_int(), 5);
  // Too many arguments for initialize is the constructor's error.
  call_with(box, {I(1), I(2)});
  EXPECT_EQ(pending_key(), "XRE1006");
  clear_pending();
}

// A property read into the register holding its target, once the member
// cache knows the reader: the instance goes with the register's old value,
// and the read must still deliver the variable. Box gets a public reader of
// its variable; the words below are Box(value).v read twice.
TEST_F(VmControl, APropertyReadIntoItsTargetsRegisterKeepsTheValue) {
  // v is defined as a field getter built from the class scope's address, which gives Box a public
  // reader. value is a fresh Array, so raw_equal can only match that same object. The unit is run
  // twice: the first run goes through the member cache's miss path and the second through its
  // cached reader. Both runs must return value.
  ScriptValue box = box_class();
  Class* c = Class::of(box);
  ASSERT_NE(c, nullptr);
  c->define_member(id("v"), ScriptValue::make_bits(TYPE_FIELD_GETTER, reinterpret_cast<uintptr_t>(c->scope)));
  ScriptValue value = new_array(0);
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  int name = as.identifier("v");
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(box)));
  as.emit(Insn(OP_LOAD_CONST).b(1, 2).w(1, as.constant(value)));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 1));
  as.emit(Insn(OP_GET_PROPERTY).b(1, 2).w(1, name).b(4, 1).b(5, 3));
  as.emit(Insn(OP_GET_PROPERTY).b(1, 1).w(1, name).b(4, 1).b(5, 3));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  ScriptValue unit = as.finish();
  for (int run = 0; run < 2; ++run) {
    ScriptValue result = call_with(unit, {})[0];
    EXPECT_EQ(pending_key(), "");
    EXPECT_TRUE(ScriptValue::raw_equal(result, value)) << run;
  }
}

// A class whose member x (slot 1) is 1 and whose method "set" stores 9 into
// it through set_local, the class being the scope the method closed over.
// Compiled code defines members instead; a hand-made unit can do this, and
// a lookup cached before the store must not keep answering 1.
TEST_F(VmControl, AStoreIntoAClassVariableReachesCachedLookups) {
  // x is defined in class slot 1 with the value 1. The first lookup of x puts 1 into the cache.
  // After set stores 9 through set_local, the same lookup must answer 9.
  Assembler as;
  begin_class_unit(as, 3, 0);
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 1).b(2, 1));
  as.emit(Insn(OP_DEFINE_IN_CLASS).w(1, 1).w(2, as.identifier("x")).b(6, 2).b(7, 0).b(8, 1));
  int closure = define_method(as, 2, as.identifier("set"));
  as.emit(Insn(OP_END_CLASS).b(1, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  int set = as.here();
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 9));
  // Depth 1 passes the method's own scope and lands in its outer: the class.
  as.emit(Insn(OP_SET_LOCAL).b(1, 0).w(1, 1).b(4, 1));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
  // Flag 1: the closure keeps the scope it is made in.
  as.patch(closure, 1, as.function(set, 0, 0, 0, 0, 5, {}, "set", 1));
  ScriptValue klass = call_with(as.finish(), {})[0];
  ASSERT_NE(Class::of(klass), nullptr);
  int32_t access;
  EXPECT_EQ(cached_lookup(klass, id("x"), &access)->as_int(), 1);
  ScriptValue setter = *cached_lookup(klass, id("set"), &access);
  call_with(setter, {});
  EXPECT_EQ(pending_key(), "");
  EXPECT_EQ(cached_lookup(klass, id("x"), &access)->as_int(), 9);
}

}  // namespace

namespace {

// f calls itself with no base case. The interpreter must stop it with a pending RuntimeError and
// unwind back to the root frame.
TEST_F(VmControl, RunawayRecursionIsARuntimeErrorNotACrash) {
  // f () { f () }
  Assembler as;
  as.file_scope({"f"});
  as.function(0, 0, 0, 0, 0, 5);
  int closure = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(closure, 2, 3);
  as.emit(Insn(OP_SET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  int body = as.emit(Insn(OP_GET_FILE_VAR).b(1, 0).w(1, 0));
  as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  as.patch(closure, 1, as.function(body, 0, 0, 0, 0, 0, {}, "f"));
  call_with(as.finish(), {});
  Interpreter* in = current_interpreter();
  ASSERT_TRUE(in->exception_pending());
  EXPECT_EQ(in->pending_error_class, "RuntimeError");
  clear_pending();
  EXPECT_EQ(in->frames.size(), 1);
}

// 100000 Ints are added to an Arguments object and spread into one call. frame->ordered counts
// every one of them. The lambda receives 0 as its first variable and a Values chain holding the
// rest.
TEST_F(VmControl, ASpreadOfAHundredThousandArgumentsFits) {
  ScriptValue lambda = first_and_rest_lambda();
  ScriptValue args = new_arguments();
  for (int32_t i = 0; i < 100000; ++i) Arguments::of(args)->add(ScriptValue::from_int(i));
  Interpreter* in = begin_call_n(2);
  in->spread_arguments(args);
  EXPECT_EQ(in->frame->ordered, 100000);
  invoke_value(lambda, in);
  in->take_results();
  EXPECT_EQ(in->reg(in->result_register).as_int(), 0);
  EXPECT_EQ(in->reg(in->result_register + 1).type(), TYPE_VALUES);
  EXPECT_EQ(pending_key(), "");
}

}  // namespace
