// Arbitrary bytes as a source: syntax errors are fine, anything the
// sanitizers, the timeout or the memory limit catch is not. The same bytes
// also go through the one-statement entry that evaluation uses.
#include "compiler/compile_driver.h"
#include "fuzz_support.h"
#include "runtime/bind/runtime_start.h"
#include "runtime/text/string_value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_runtime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    ScriptValue unit = compile_source(fuzz_text(data, size), ScriptString::make("fuzz.xylo"));
    fuzz_finish_input();
  }
  {
    ScriptValue unit = compile_eval(fuzz_text(data, size));
    fuzz_finish_input();
  }
  return 0;
}
