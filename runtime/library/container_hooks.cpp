/*
 * Holds the single hooks table containers call through, starting from defaults that run no script
 * code: no text, identity for "op_eq", and the missing-member error for "block_first" on any loop.
 */
#include "runtime/library/container_hooks.h"

#include "runtime/vm/interpreter.h"

namespace {
ScriptValue default_to_s(const ScriptValue&) { return null_value; }

ScriptValue default_op_eq(const ScriptValue& value, const ScriptValue& other) {
  return ScriptValue::from_bool(ScriptValue::raw_equal(value, other));
}

void default_for_each_1(const ScriptValue& iterable, ValueSink, void*) {
  raise_missing_member(current_interpreter(), iterable, "block_first");
}

void default_for_each_2(const ScriptValue& iterable, PairSink, void*) {
  raise_missing_member(current_interpreter(), iterable, "block_first");
}

constexpr ContainerHooks default_hooks{default_to_s, default_op_eq, default_for_each_1, default_for_each_2};
ContainerHooks hooks = default_hooks;
}  // namespace

ContainerHooks& container_hooks() { return hooks; }
// Copies the constant defaults back over whatever hooks were installed.
void reset_container_hooks() { hooks = default_hooks; }

// False when there is no current interpreter.
bool script_error_pending() {
  Interpreter* interpreter = current_interpreter();
  return interpreter && interpreter->exception_pending();
}
