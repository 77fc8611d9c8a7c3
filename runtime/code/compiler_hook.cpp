#include "runtime/code/compiler_hook.h"

#include "runtime/code/code_loading.h"
#include "runtime/code/compile_interface.h"
#include "runtime/vm/eval_at_level.h"

namespace {
CompilerHook installed;
}

const CompilerHook& compiler_hook() { return installed; }

// The builtin members are only offered together with a compiler: without
// one they keep saying that they are unsupported rather than half working.
void install_compiler_hook(const CompilerHook& hook) {
  installed = hook;
  if (!hook.compile || !hook.eval_compile) {
    install_code_loading({});
    return;
  }
  CodeLoading entries;
  entries.compile = compile_value;
  entries.compile_file = compile_file;
  entries.eval_compile = eval_compile_value;
  entries.require_source = require_source;
  entries.require = require_module;
  entries.eval_at_level = eval_at_level;
  install_code_loading(entries);
}
