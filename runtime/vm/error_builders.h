// The errors the machine and the call protocol raise, each with its class,
// key and named arguments.
#pragma once
#include "runtime/vm/error.h"

void raise_argument_count_error(const ScriptValue& function_name, int32_t given, int32_t min, int32_t max,
                                Interpreter* interpreter);
void raise_argument_type_error(const ScriptValue& function_name, int32_t position, const ScriptValue& expected,
                               const ScriptValue& actual, Interpreter* interpreter);
void raise_unknown_named_argument(const ScriptValue& function_name, const ScriptValue& name, Interpreter* interpreter);
void raise_zero_division(Interpreter* interpreter);
// RuntimeError with the message `what`, for calls nested past the machine's
// limits; its backtrace keeps only its two ends (keep_backtrace_ends).
void raise_stack_overflow(Interpreter* interpreter, const char* what);
void raise_yield_outside_fiber(Interpreter* interpreter);
void raise_fiber_running(Interpreter* interpreter);
void raise_accessibility_error(const ScriptValue& klass, const ScriptValue& primary, const ScriptValue& secondary,
                               uint32_t accessibility, Interpreter* interpreter);
void raise_assertion(Interpreter* interpreter, const ScriptValue& message);
// Makes the exception by calling the named error class with `arguments`,
// as scripts do, so a class whose "initialize" builds its own text from
// them (CompileError) does; leaves it pending under `key` on the current
// interpreter unless an exception is pending already.
void raise_error_by_call(const char* error_class, const char* key, std::initializer_list<ScriptValue> arguments);
