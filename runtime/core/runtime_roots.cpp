#include "runtime/core/runtime_roots.h"

#include "runtime/core/memory.h"

namespace {
RuntimeRoots* roots = nullptr;
}  // namespace

RuntimeRoots& runtime_roots() { return *roots; }
RuntimeRoots* runtime_roots_or_null() { return roots; }

// The roots live in runtime memory like the rest of the block, so closing
// the memory side can never find them still allocated.
RuntimeRoots& open_runtime_roots() {
  roots = runtime_new<RuntimeRoots>();
  return *roots;
}

void close_runtime_roots() {
  runtime_delete(roots);
  roots = nullptr;
}
