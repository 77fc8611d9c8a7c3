// The runtime block: the memory side of the runtime's state (the host
// libraries, the interned strings, the object table and the pools), opened
// and freed as one; runtime_roots.h holds what start-up builds on it. It is
// not all of the runtime's global state. The rest sits beside the code that
// uses it: caches that refill themselves (object/lookup_cache.cpp,
// object/site_cache.cpp, xpat's text patterns), hooks a part installs
// (code/compiler_hook.cpp, code/code_loading.cpp, library/container_hooks.cpp,
// vm/debug_hooks.cpp, core/value_conversions.cpp), the class registry's
// tables (core/host_registry.cpp), the current interpreter, and the working
// state of one operation at a time (the marking worklist in
// core/object_table.cpp, the pairs under comparison in
// library/container_equal.cpp, the redefinition switches in
// object/class.cpp). So there is one runtime at a time in a process.
#pragma once
#include <cstdint>

#include "runtime/host/allocator_lib.h"
#include "runtime/text/intern_table.h"
#include "runtime/core/memory_pool.h"
#include "runtime/core/object_table.h"

namespace xylo {
class ChCodeLib;
class ThreadLib;
class StdStreamLib;
class FilesystemLib;
}  // namespace xylo

struct Runtime {
  DefaultAllocatorLib* allocator = nullptr;
  xylo::ChCodeLib* ch_code = nullptr;
  xylo::ThreadLib* thread = nullptr;
  xylo::StdStreamLib* std_stream = nullptr;
  xylo::FilesystemLib* filesystem = nullptr;

  InternTable interns;
  ObjectTable objects;
  uint8_t stress = 0;
  uint8_t out_of_memory = 0;
  PoolChunkAllocator chunks;
  SmallObjectPool pools[POOL_CLASSES];
};

extern Runtime* g_runtime;
inline Runtime& runtime() { return *g_runtime; }

// Brings up the memory side of a runtime block: pools, chunks and the object
// table (collections still disabled; the caller enables them once its own
// objects stand). close_runtime_memory frees every object left and the block.
Runtime* open_runtime_memory(DefaultAllocatorLib& allocator);
void close_runtime_memory();
