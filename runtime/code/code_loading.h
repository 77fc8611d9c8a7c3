// The compile-and-load functions behind `builtin`'s members. The compiler
// sits above the runtime library and cannot be called from it directly, so
// whoever links both installs these entries at start-up; a member whose entry
// is missing raises UnsupportedError "XRE1015" naming itself.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

struct CodeLoading {
  // "compile" (source, source name): a Code, or null with an error pending.
  ScriptValue (*compile)(const ScriptValue& source, const ScriptValue& name) = nullptr;
  // "compile_file" (path): a Code, or null with the error pending.
  ScriptValue (*compile_file)(const ScriptValue& path) = nullptr;
  // "eval_compile" (source): the Code of one expression, or null.
  ScriptValue (*eval_compile)(const ScriptValue& source) = nullptr;
  // "require_source" (module name): a Code, or null.
  ScriptValue (*require_source)(const ScriptValue& name) = nullptr;
  // "require" (module name): the module's first result; undefined for none.
  ScriptValue (*require)(const ScriptValue& name) = nullptr;
  // Runs `code`'s top level with the self of, and by-name access to, the
  // frame `level` levels down the current interpreter; undefined when the
  // level is beyond all frames.
  ScriptValue (*eval_at_level)(const ScriptValue& code, int32_t level) = nullptr;
};

// The entries in use (all null until installed).
const CodeLoading& code_loading();
// Replaces the entries; pass {} to remove them.
void install_code_loading(const CodeLoading& entries);
