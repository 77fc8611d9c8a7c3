// runtime_alloc and friends: small requests from the pools, large ones from
// the allocator library with a collect-and-retry sequence before giving up.
#include "runtime/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/vm/interpreter.h"
#include "runtime/core/runtime.h"

Runtime* g_runtime = nullptr;

namespace {
// Nothing can be done for the caller: it was promised memory. Say so and stop
// instead of returning null into code that would crash later.
[[noreturn]] void out_of_memory_exit(std::size_t size) {
  if (g_runtime) g_runtime->out_of_memory = 1;
  std::fprintf(stderr, "xylo: out of memory (request of %zu bytes)\n", size);
  std::fflush(stderr);
  std::abort();
}

// Pooled blocks are short and 8-aligned with their size rounded up to 8
// bytes: a word loop beats a library call. The tail past `size` is the
// block's own slack, so copying whole words is safe.
void copy_words(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  for (std::size_t i = 0; i < size; i += 8) std::memcpy(out + i, in + i, 8);
}

// The pools' empty pages go back to their chunks, so chunks whose pages are
// all free can be returned too.
void release_pool_spares(Runtime& rt) {
  for (SmallObjectPool& pool : rt.pools) pool.release_empty_pages();
}

template <class Attempt>
void* allocate_with_retry(std::size_t size, Attempt attempt) {
  Runtime& rt = runtime();
  if (void* p = attempt()) return p;
  rt.objects.collect_cycles();
  if (void* p = attempt()) return p;
  rt.objects.relieve_memory();
  release_pool_spares(rt);
  rt.allocator->memory_exhausted();
  if (void* p = attempt()) return p;
  out_of_memory_exit(size);
}

// Stress mode and large blocks, out of line so that the pooled path below
// stays a leaf that saves no registers.
[[gnu::noinline]] void* allocate_rare(std::size_t size) {
  Runtime& rt = runtime();
  if (rt.stress) rt.objects.collect_cycles();
  if (size < POOL_LIMIT) return rt.pools[pool_class_of(size)].allocate();
  return allocate_with_retry(size, [&] { return rt.allocator->allocate(size); });
}
}  // namespace

void* runtime_alloc(std::size_t size) {
  Runtime& rt = runtime();
  if (size < POOL_LIMIT && !rt.stress) [[likely]]
    return rt.pools[pool_class_of(size)].allocate();
  return allocate_rare(size);
}

void runtime_free(void* pointer, std::size_t size) {
  if (!pointer) return;
  Runtime& rt = runtime();
  if (size < POOL_LIMIT) [[likely]]
    rt.pools[pool_class_of(size)].free(pointer);
  else
    rt.allocator->deallocate(pointer, size);
}

void* runtime_realloc(void* pointer, std::size_t old_size, std::size_t new_size) {
  if (!pointer) return runtime_alloc(new_size);
  Runtime& rt = runtime();
  // Both sizes in one size class: the block already has the room.
  if (new_size < POOL_LIMIT && old_size < POOL_LIMIT && pool_class_of(new_size) == pool_class_of(old_size) &&
      !rt.stress)
    return pointer;
  if (old_size < POOL_LIMIT || new_size < POOL_LIMIT) {
    void* block = runtime_alloc(new_size);
    copy_words(block, pointer, old_size < new_size ? old_size : new_size);
    runtime_free(pointer, old_size);
    return block;
  }
  if (rt.stress) rt.objects.collect_cycles();
  return allocate_with_retry(new_size, [&] { return rt.allocator->reallocate(pointer, old_size, new_size); });
}

void* runtime_alloc_aligned(std::size_t size, std::size_t alignment) {
  if (alignment <= POOL_UNIT) return runtime_alloc(size);
  Runtime& rt = runtime();
  if (rt.stress) rt.objects.collect_cycles();
  return allocate_with_retry(size, [&] { return rt.allocator->allocate_aligned(size, alignment); });
}

void runtime_free_aligned(void* pointer, std::size_t size, std::size_t alignment) {
  if (alignment <= POOL_UNIT) return runtime_free(pointer, size);
  if (pointer) runtime().allocator->deallocate_aligned(pointer, size, alignment);
}

Runtime* open_runtime_memory(DefaultAllocatorLib& allocator) {
  void* block = allocator.allocate(sizeof(Runtime));
  if (!block) out_of_memory_exit(sizeof(Runtime));
  g_runtime = new (block) Runtime();
  g_runtime->allocator = &allocator;
  for (uint32_t k = 0; k < POOL_CLASSES; ++k) g_runtime->pools[k].init(k, &g_runtime->chunks);
  g_runtime->objects.open();
  return g_runtime;
}

void close_runtime_memory() {
  Runtime* rt = g_runtime;
  if (!rt) return;
  clear_interpreter_pool();  // pooled interpreters are runtime objects
  rt->objects.close();
  release_pool_spares(*rt);
  DefaultAllocatorLib* allocator = rt->allocator;
  rt->~Runtime();
  allocator->deallocate(rt, sizeof(Runtime));
  g_runtime = nullptr;
}
