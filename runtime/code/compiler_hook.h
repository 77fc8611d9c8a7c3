// The compiler as the runtime sees it. The compiler library is built on top
// of the runtime, so the runtime cannot call it directly: a host that links
// both installs the compiler's two entry points here once at start-up
// (`install_compiler`, declared by the compiler library), and the
// compile-and-load functions reach the compiler only through them.
#pragma once
#include "runtime/core/value.h"

struct CompilerHook {
  // Compiles a whole source read through a source reader (an Executor);
  // the Code, or null with a CompileError pending.
  ScriptValue (*compile)(const ScriptValue& source_reader, const ScriptValue& name) = nullptr;
  // Compiles one statement for evaluation; the Code, or null.
  ScriptValue (*eval_compile)(const ScriptValue& source_reader) = nullptr;
};

// The installed entry points; both null until a compiler is installed.
const CompilerHook& compiler_hook();
// Installs the compiler and, with it, the compile-and-load members of
// `builtin`; an empty hook removes both again.
void install_compiler_hook(const CompilerHook& hook);
