// Arbitrary bytes through the value reader, value after value until the
// input ends or is refused. What it reads is written back out (the writer
// must cope with any graph the reader builds). A code unit that passed the
// verifier is also run under the instruction budget, since the verifier has
// to refuse anything the machine cannot run safely; PITVANE_FUZZ_RUN_CODE=0
// leaves the reader alone under test.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/code/code.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/io/value_serializer.h"

namespace {
bool run_code = true;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* flag = std::getenv("PITVANE_FUZZ_RUN_CODE");
  run_code = !flag || std::strcmp(flag, "0") != 0;
  fuzz_start_runtime();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    ScriptValue stream = new_pointer_stream(data, uint32_t(size));
    for (int i = 0; i < 8 && !as_stream(stream)->eos(); ++i) {
      ScriptValue value = deserialize_value(*as_stream(stream));
      if (value.is_undefined()) break;
      ScriptValue out = new_memory_stream();
      serialize_value(*as_stream(out), value);
      fuzz_finish_input();
      if (run_code && Code::of(value)) fuzz_run_unit(value, 2000);
      fuzz_finish_input();
    }
  }
  fuzz_finish_input();
  return 0;
}
