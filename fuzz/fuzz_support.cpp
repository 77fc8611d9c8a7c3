/*
 * Starts the runtime once per process, installing the compiler only when its header is present at
 * build time, and gives targets a budgeted run of a unit and a cleanup between inputs. Both
 * fuzz_run_unit and fuzz_finish_input set Interpreter::instruction_budget only around their own
 * work, put it back to -1 afterwards, and clear any exception the current interpreter still holds.
 */
#include "fuzz_support.h"

#include "runtime/object/full_collection.h"
#include "runtime/vm/interpreter.h"
#include "runtime/bind/runtime_start.h"
#if __has_include("compiler/compiler_install.h")
#include "compiler/compiler_install.h"
#define PITVANE_FUZZ_HAS_COMPILER_HOOK 1
#endif

void fuzz_start_runtime() {
  static bool started = false;
  if (started) return;
  started = true;
  start_runtime(PlatformSetting());
#ifdef PITVANE_FUZZ_HAS_COMPILER_HOOK
  install_compiler();
#endif
}

void fuzz_run_unit(const ScriptValue& unit, int64_t budget) {
  // Set before begin_call and put back to -1 once the result is read, so the limit covers only
  // this unit's run.
  Interpreter::instruction_budget = budget;
  Interpreter* in = begin_call();
  invoke_value(unit, in);
  (void)in->result_at(0);
  Interpreter::instruction_budget = -1;
  if (Interpreter* current = current_interpreter(); current && current->exception_pending()) current->clear_exception();
}

void fuzz_finish_input() {
  if (Interpreter* current = current_interpreter(); current && current->exception_pending()) current->clear_exception();
  // The collection halts fibers left suspended, which runs their finally
  // blocks: script code that may loop as long as any other.
  Interpreter::instruction_budget = 10000;
  full_gc();
  Interpreter::instruction_budget = -1;
  if (Interpreter* current = current_interpreter(); current && current->exception_pending()) current->clear_exception();
}
