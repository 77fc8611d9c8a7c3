// Exception objects: a message and the backtrace lines collected while the
// exception unwinds. Every error class derives from `Exception` and makes its
// instances through Exception's native constructor.
#pragma once
#include "runtime/object/class.h"
#include "runtime/core/script_object.h"

struct ExceptionObject : ScriptObject {
  ScriptValue message;
  ScriptValue backtrace;  // Array of "\t%s:%d: in %s" lines, innermost first
  // -1: every line is kept. Otherwise the calls left out of the middle of
  // the backtrace so far (keep_backtrace_ends).
  int32_t omitted_calls = -1;
  // A stack overflow still unwinding from where it was raised: its finally
  // parts get only a little room, and none once one of them overflowed in
  // turn (runtime/vm/overflow_guard.h). A catch that takes it makes it an
  // ordinary exception again.
  bool unwinding_from_overflow = false;
  bool finally_overflowed = false;

  static const OpsTable ops;
  static ExceptionObject* of(const ScriptValue& value);
};

// A new instance of `klass` (Exception or a class derived from it), started
// as start_exception does.
ScriptValue new_exception_object(Class* klass, const ScriptValue& message);
// The message value's text as the message and an empty backtrace that keeps
// every line: what a new exception holds, set again by "initialize" when a
// script calls an error class.
void start_exception(ExceptionObject* exception, const ScriptValue& message);
// An exception of the named builtin error class with the message value's
// text as its message.
ScriptValue make_exception(const char* error_class, const ScriptValue& message);
bool is_exception(const ScriptValue& value);
// A value that is not an Exception becomes RuntimeError(value).
ScriptValue as_exception(const ScriptValue& value);
void append_backtrace(const ScriptValue& exception, const ScriptValue& file, int32_t line, const ScriptValue& function);
// From now on the exception's backtrace keeps only its innermost and
// outermost lines, with one line between them telling how many calls were
// left out: for the errors of runaway nesting, whose full backtrace would
// list every one of the hundreds of thousands of calls.
void keep_backtrace_ends(const ScriptValue& exception);
// A stack overflow's error: the one kind whose backtrace keeps its ends.
bool is_stack_overflow(const ScriptValue& exception);
// Whether the exception is a stack overflow still unwinding from its raise
// (set by raise_stack_overflow, cleared by settle_overflow).
bool is_unwinding_overflow(const ScriptValue& exception);
void settle_overflow(const ScriptValue& exception);
// Whether one of the unwinding overflow's finally parts overflowed in turn,
// and marks it so.
bool overflowed_in_finally(const ScriptValue& exception);
void note_overflow_in_finally(const ScriptValue& exception);
constexpr int32_t BACKTRACE_INNERMOST_KEPT = 10;
constexpr int32_t BACKTRACE_OUTERMOST_KEPT = 10;
// Whether the exception has been through a raise already (it has lines).
bool has_backtrace(const ScriptValue& exception);
// "Class: message\n" then the backtrace lines joined with "\n".
ScriptValue exception_text(const ScriptValue& exception);
