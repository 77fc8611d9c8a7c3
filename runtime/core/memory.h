// Runtime memory: size-class pools for small blocks, the allocator library for
// large ones. Every block is freed with the size it was allocated with.
#pragma once
#include <cstddef>
#include <new>

// Never returns null: a request that fails after collecting and relieving
// memory ends the process in an orderly way (see out_of_memory_exit).
void* runtime_alloc(std::size_t size);
void runtime_free(void* pointer, std::size_t size);
// Moves a block from runtime_alloc to one of new_size bytes, keeping the
// first min(old_size, new_size) bytes. The contents must be movable bitwise.
void* runtime_realloc(void* pointer, std::size_t old_size, std::size_t new_size);
void* runtime_alloc_aligned(std::size_t size, std::size_t alignment);
void runtime_free_aligned(void* pointer, std::size_t size, std::size_t alignment);

// Typed helpers for native records kept in runtime memory.
template <class T, class... Args>
T* runtime_new(Args&&... args) {
  return new (runtime_alloc(sizeof(T))) T(static_cast<Args&&>(args)...);
}
template <class T>
void runtime_delete(T* object) {
  if (!object) return;
  object->~T();
  runtime_free(object, sizeof(T));
}
