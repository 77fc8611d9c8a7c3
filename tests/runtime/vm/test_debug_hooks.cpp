/*
 * Tests the interpreter's debug hooks through the builtin debug object. record_hook is a native
 * function that appends the kind and line of each hook call to two file-level vectors. Each test
 * installs it with a debug setter, runs a hand-assembled unit, then counts what was recorded. The
 * vectors are globals shared by every test here, so a test clears seen_kinds before it relies on
 * it. Exception state is shared as well: a test that leaves an exception pending must call
 * clear_pending before the next test runs.
 */
#include "assembler.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/vm/debug_state.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/vm/native.h"
#include "runtime/core/runtime_roots.h"
#include "runtime_fixture.h"

namespace {

class DebugHooks : public RuntimeTest {
 protected:
  // Walks two cached lookups, from the builtin root to debug and from debug to the named member.
  // The access out-parameter must be passed but is not read.
  static ScriptValue debug_member(const char* name) {
    int32_t access;
    ScriptValue debug = *cached_lookup(runtime_roots().builtin, ScriptIdentifier("debug"), &access);
    return *cached_lookup(debug, ScriptIdentifier(name), &access);
  }
  // Gives the receiver that debug_member's results are called on through call_on.
  static ScriptValue debug() {
    int32_t access;
    return *cached_lookup(runtime_roots().builtin, ScriptIdentifier("debug"), &access);
  }
};

// Kinds and line numbers recorded in call order, one entry per hook call. Nothing clears them
// automatically.
std::vector<int32_t> seen_kinds;
std::vector<int32_t> seen_lines;
// The hook takes a single argument, an info object. Its kind and lineno members are read as Ints.
void record_hook(NativeCallArgs* a) {
  const ScriptValue& info = a->args[0];
  seen_kinds.push_back(send_value(info, ScriptIdentifier("kind")).as_int());
  seen_lines.push_back(send_value(info, ScriptIdentifier("lineno")).as_int());
}
// The first entry matches the receiver and the second the hook's single argument, both as Any.
// This follows the pattern of add_classes in the calls tests, which lists Any and then two Ints
// for two parameters.
HostClassRecord* const hook_classes[] = {&class_record_Any, &class_record_Any};
const NativeMethodDescriptor hook_descriptor{record_hook, hook_classes, 1, 1, 0, 0};

// A top level that calls a small function three times.
ScriptValue three_calls() {
  // The top level holds a closure over f in file variable slot 0 and calls it three times. Each
  // call gives f a call and a return, which are the events the hooks count.
  Assembler as;
  as.file_scope({"f"});
  as.function(0, 0, 0, 0, 0, 5, {}, "top");
  int closure = as.emit(Insn(OP_NEW_CLOSURE).b(1, 0));
  as.patch(closure, 2, 3);
  for (int i = 0; i < 3; ++i) as.emit(Insn(OP_CALL_VALUE).b(1, 1).b(2, 1).b(3, 0).b(4, 2).b(5, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
  int body = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 5));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 1));
  // f's body is assembled after the top level's return, so the two functions share one instruction
  // stream. Only the patch ties the closure to f.
  as.patch(closure, 1, as.function(body, 0, 0, 0, 0, 0, {}, "f"));
  return as.finish();
}

// record_hook is itself a native call. The exact counts below therefore also prove that a hook
// does not fire for its own call.
TEST_F(DebugHooks, CallAndReturnHooksFireForEveryCallAndNotInsideThemselves) {
  seen_kinds.clear();
  ScriptValue hook = descriptor_value(&hook_descriptor);
  call_on(debug(), debug_member("set_call_hook"), {hook});
  call_on(debug(), debug_member("set_return_hook"), {hook});
  ScriptValue unit = three_calls();
  EXPECT_EQ(call_with(unit, {})[0].as_int(), 5);
  // The top level and three calls of f: a call and a return each.
  int calls = 0, returns = 0;
  // Each kind adds to at most one counter, and kinds other than call and return are ignored. The
  // four-and-four result is the top level plus three calls of f.
  for (int32_t k : seen_kinds) {
    calls += k == HOOK_CALL;
    returns += k == HOOK_RETURN;
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(returns, 4);
  // The getter must return the very value that was installed, not a copy, so the two are compared
  // with raw_equal.
  EXPECT_TRUE(ScriptValue::raw_equal(call_on(debug(), debug_member("call_hook")), hook));
  // A default ScriptValue uninstalls both hooks. The rerun of the same unit must then record
  // nothing at all.
  call_on(debug(), debug_member("set_call_hook"), {ScriptValue()});
  call_on(debug(), debug_member("set_return_hook"), {ScriptValue()});
  seen_kinds.clear();
  call_with(unit, {});
  EXPECT_TRUE(seen_kinds.empty());
}

// The hooks are disabled at start. Two disables followed by one enable must read as enabled, which
// shows the count did not go below zero. disable_force turns the hooks off in one step and returns
// 1 here, after the single enable. enable_force with 2 turns them back on.
TEST_F(DebugHooks, EnableCountsAndNeverReadsEnabledBelowZero) {
  auto is_enabled = [&] { return call_on(debug(), debug_member("is_enabled")).truthy(); };
  EXPECT_FALSE(is_enabled());
  call_on(debug(), debug_member("disable"));
  call_on(debug(), debug_member("disable"));
  EXPECT_FALSE(is_enabled());
  call_on(debug(), debug_member("enable"));
  EXPECT_TRUE(is_enabled());
  EXPECT_EQ(call_on(debug(), debug_member("disable_force")).as_int(), 1);
  EXPECT_FALSE(is_enabled());
  call_on(debug(), debug_member("enable_force"), {ScriptValue::from_int(2)});
  EXPECT_TRUE(is_enabled());
}

// The hook fires once, during the raise. The exception still reaches the native caller as pending,
// and clear_pending removes it so later tests start clean.
TEST_F(DebugHooks, ThrowHookSeesTheExceptionBeforeItUnwinds) {
  seen_kinds.clear();
  call_on(debug(), debug_member("set_throw_hook"), {descriptor_value(&hook_descriptor)});
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5, {}, "top");
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, 1));
  as.emit(Insn(OP_STACK_PUSH).b(1, 0));
  as.emit(Insn(OP_RAISE));
  call_with(as.finish(), {});
  EXPECT_TRUE(current_interpreter()->exception_pending());
  clear_pending();
  ASSERT_EQ(seen_kinds.size(), 1u);
  EXPECT_EQ(seen_kinds[0], HOOK_THROW);
}

}  // namespace
