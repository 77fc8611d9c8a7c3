// Calling into loaded scripts from the engine, and reporting what they
// raise. Every call follows the runtime's native call pattern; exceptions
// stay pending until the caller takes them.
#pragma once
#include <initializer_list>
#include <string>

#include "runtime/core/value.h"

namespace pitvane::engine {

// The member `name` of a loaded script's code value; undefined when the
// script lacks it or is not a code value (a script that did not load).
ScriptValue scriptMember(const ScriptValue& code, const char* name);

// Calls `function` with `self` and the arguments; the result is dropped and
// an exception stays pending. Calling undefined raises as a script's call
// of undefined does.
void callScript(const ScriptValue& function, const ScriptValue& self, std::initializer_list<ScriptValue> args);

// Takes the pending exception, if any, and prints its text and a line feed
// to standard output, flushed: the engine's way of reporting a script error
// and going on. True when there was one.
bool printPendingException();

// The exception's text and a line feed on the runtime's standard error.
void printExceptionToStandardError(const ScriptValue& exception);

// Whether the exception is a CompileError.
bool isCompileError(const ScriptValue& exception);

// An exception's text: class, message and backtrace lines.
std::string exceptionText(const ScriptValue& exception);

// The text of a value as the runtime converts it (what `print` writes).
std::string textOf(const ScriptValue& value);

}  // namespace pitvane::engine
