/*
 * Turns each fault the machine detects into a raise_error_on call with its error class, message
 * key and named arguments, leaving the exception pending on the given interpreter. Where an
 * argument stands for a value's type or class, it is rendered with object_name. Two builders
 * differ. raise_stack_overflow raises only when nothing is pending, and marks the exception as
 * unwinding from an overflow. raise_error_by_call builds the exception by calling the script class
 * itself.
 */
#include "runtime/vm/error_builders.h"

#include "runtime/core/builtin_records.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/interpreter.h"
#include "runtime/library/object_name.h"
#include "runtime/text/string_value.h"

// Count errors take their key from the shape of the bounds: no parameters at
// all, no upper bound, or a range.
void raise_argument_count_error(const ScriptValue& function_name, int32_t given, int32_t min, int32_t max,
                                Interpreter* interpreter) {
  ScriptValue g = ScriptValue::from_int(given);
  // Example: min 0 and max 0 give XRE1007; min 1 with max -1 gives XRE1005 with min; min 1 and max
  // 3 give XRE1006 with both bounds.
  if (min == 0 && max == 0)
    raise_error_on(interpreter, "ArgumentError", "XRE1007", {{"object", function_name}, {"value", g}});
  else if (max < 0)
    raise_error_on(interpreter, "ArgumentError", "XRE1005",
                   {{"object", function_name}, {"min", ScriptValue::from_int(min)}, {"value", g}});
  else
    raise_error_on(interpreter, "ArgumentError", "XRE1006",
                   {{"object", function_name},
                    {"min", ScriptValue::from_int(min)},
                    {"max", ScriptValue::from_int(max)},
                    {"value", g}});
}

void raise_argument_type_error(const ScriptValue& function_name, int32_t position, const ScriptValue& expected,
                               const ScriptValue& actual, Interpreter* interpreter) {
  raise_error_on(interpreter, "ArgumentError", "XRE1001",
                 {{"object", function_name},
                  {"no", ScriptValue::from_int(position)},
                  {"required", object_name(expected)},
                  {"type", object_name(actual)}});
}

void raise_unknown_named_argument(const ScriptValue& function_name, const ScriptValue& name, Interpreter* interpreter) {
  raise_error_on(interpreter, "ArgumentError", "XRE1036", {{"object", function_name}, {"name", name}});
}

void raise_zero_division(Interpreter* interpreter) { raise_error_on(interpreter, "RuntimeError", "XRE1024"); }

void raise_stack_overflow(Interpreter* interpreter, const char* what) {
  // The first error stands: an overflow met with no interpreter, or while another exception is
  // pending, raises nothing.
  if (!interpreter || interpreter->exception_pending()) return;
  raise_error_on(interpreter, "RuntimeError", "", {{"message", ScriptString::from_literal(what)}});
  // Trims the backtrace to its two ends, and flags the exception, when it is an ExceptionObject,
  // as unwinding from an overflow.
  keep_backtrace_ends(interpreter->pending_exception);
  if (ExceptionObject* e = ExceptionObject::of(interpreter->pending_exception)) e->unwinding_from_overflow = true;
}

void raise_native_stack_overflow() {
  raise_stack_overflow(current_interpreter(), "stack overflow: too many nested native calls");
}

void raise_yield_outside_fiber(Interpreter* interpreter) { raise_error_on(interpreter, "YieldError", "XRE1012"); }

void raise_fiber_running(Interpreter* interpreter) { raise_error_on(interpreter, "RuntimeError", "XRE1035"); }

void raise_accessibility_error(const ScriptValue& klass, const ScriptValue& primary, const ScriptValue& secondary,
                               uint32_t accessibility, Interpreter* interpreter) {
  raise_error_on(interpreter, "AccessibilityError", "XRE1017",
                 {{"object", object_name(klass)},
                  {"primary_key", primary},
                  {"secondary_key", secondary},
                  {"accessibility", ScriptString::from_literal(accessibility == 2 ? "private" : "protected")}});
}

void raise_assertion(Interpreter* interpreter, const ScriptValue& message) {
  raise_error_on(interpreter, "AssertionFailed", "", {{"message", message}});
}

// An "initialize" that fails leaves its own exception pending, which then
// stands for this one; a class that makes no exception at all gets the
// plain one with the first argument as its message.
void raise_error_by_call(const char* error_class, const char* key, std::initializer_list<ScriptValue> arguments) {
  Interpreter* in = current_interpreter();
  if (!in || in->exception_pending()) return;
  HostClassRecord* record = builtin_record_named(error_class);
  // An unknown class name falls back to RuntimeError's class, while the pending class name
  // recorded below stays the one asked for.
  ScriptValue klass = host_class(record ? record : &class_record_RuntimeError)->value();
  Interpreter* call = begin_call();
  for (const ScriptValue& a : arguments) call->add_argument(a);
  invoke_value(klass, call);
  ScriptValue made = call->result_at(0);
  // An exception that the class's call raised is already pending and is kept.
  if (in->exception_pending()) return;
  // With no arguments, the message is the empty string.
  if (!is_exception(made)) made = make_exception(error_class, arguments.size() ? *arguments.begin() : empty_string);
  in->set_pending_exception(made);
  in->pending_error_class = error_class;
  in->pending_error_key = key;
}
