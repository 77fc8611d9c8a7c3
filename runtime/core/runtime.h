// The runtime block: the one place that holds the runtime's global state.
// This header holds the memory side; start-up and the rest of the block grow
// around it.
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
