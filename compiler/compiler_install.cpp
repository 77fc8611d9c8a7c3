/*
 * Registers the executor compile entry points as the runtime's compiler hook.
 */
#include "compiler/compiler_install.h"

#include "compiler/compile_driver.h"
#include "runtime/code/compiler_hook.h"

void install_compiler() { install_compiler_hook({compile_executor, compile_eval_executor}); }
