// The platform libraries keep their records in runtime memory, so a test
// that creates threads, locks, files or listings needs the memory side of a
// runtime for its whole length.
#pragma once
#include "runtime/core/runtime.h"

class RuntimeMemory {
 public:
  RuntimeMemory() { open_runtime_memory(default_allocator_lib()); }
  ~RuntimeMemory() { close_runtime_memory(); }
  RuntimeMemory(const RuntimeMemory&) = delete;
  RuntimeMemory& operator=(const RuntimeMemory&) = delete;
};
