// Raising script errors from native code. The error is left pending on an
// interpreter; native code returns its fallback and the machine raises it.
#pragma once
#include <initializer_list>
#include <string_view>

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
