// Formatting with the values of an `Arguments`: what calling a format string
// with a spread Arguments gives, without a round trip through the machine.
// `printf` (of `builtin` and of streams) writes this text.
#pragma once
#include "runtime/core/value.h"

// The text of `format` (a string) filled from `arguments` (an Arguments;
// any other value counts as no arguments).
ScriptValue format_with_arguments(const ScriptValue& format, const ScriptValue& arguments);
