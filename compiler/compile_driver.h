// The compiler's entry points: source text in, a finished Code unit out.
// Errors from the parser or the generator are collected (at most ten) and
// become one pending CompileError; the result is then null.
#pragma once
#include <string_view>

#include "runtime/core/value.h"

// Compiles a whole source; `name` (a string) names it in error texts and
// backtraces. Running the unit runs its top level, which returns the
// unit's file-local namespace unless the source returns something itself.
ScriptValue compile_source(std::string_view text, const ScriptValue& name);

// Compiles one statement for evaluation ("<eval>"): a definition of a plain
// name defines it on whatever `filelocal` names where the unit runs, any
// other statement returns its values.
ScriptValue compile_eval(std::string_view text);

// The same over a source Executor the caller built.
ScriptValue compile_executor(const ScriptValue& source, const ScriptValue& name);
ScriptValue compile_eval_executor(const ScriptValue& source);

// Whether the generator is asked for line hooks and implicit-name records.
bool debug_compile_mode();
