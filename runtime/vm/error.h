// Raising script errors from native code. The error is left pending on an
// interpreter; native code returns its fallback and the machine raises it.
#pragma once
#include <initializer_list>
#include <string_view>

#include "runtime/core/native_stack.h"
#include "runtime/core/value.h"

class Interpreter;

struct ErrorArg {
  const char* name;
  ScriptValue value;
};

// `error_class` is the script class ("RuntimeError", "RedefinedError"...),
// `key` the message key ("XRE1011"...), args the message's named arguments.
void raise_error(const char* error_class, const char* key, std::initializer_list<ErrorArg> args = {});
void raise_error_on(Interpreter* interpreter, const char* error_class, const char* key,
                    std::initializer_list<ErrorArg> args = {});
// A RuntimeError whose message has no key: it is composed where it is raised
// (a bound and its size).
void raise_runtime_error_text(std::string_view message);

// The stack-overflow error of a native recursion that has no room left.
void raise_native_stack_overflow();
// A native recursion over a script's data (printing, comparing or
// serialising nested containers, matching nested patterns, naming nested
// classes) asks this before each level: true, with that error raised on the
// current interpreter, when the native stack has no room for another.
inline bool native_recursion_refused() {
  if (!native_stack_exhausted()) [[likely]]
    return false;
  raise_native_stack_overflow();
  return true;
}
