// The allocator library: where every byte of runtime memory ultimately comes
// from. The host may hand start_runtime another object derived from this one.
#pragma once
#include <cstddef>

class DefaultAllocatorLib {
 public:
  virtual ~DefaultAllocatorLib() = default;
  virtual void* allocate(std::size_t size);
  virtual void deallocate(void* pointer, std::size_t size);
  // Over-allocates by `alignment` bytes and keeps the raw pointer in the word
  // just before the returned address, so the release needs nothing else.
  virtual void* allocate_aligned(std::size_t size, std::size_t alignment);
  virtual void deallocate_aligned(void* pointer, std::size_t size, std::size_t alignment);
  // Moves a block from allocate to one of new_size bytes, keeping the first
  // min(old_size, new_size) bytes; null, with the block untouched, on
  // failure. The default goes through allocate and deallocate, so a host's
  // allocator that overrides only those stays consistent.
  virtual void* reallocate(void* pointer, std::size_t old_size, std::size_t new_size);
  // Told when an allocation failed even after a full collection, just before
  // the last attempt. The default has nothing to give back.
  virtual void memory_exhausted();
};

DefaultAllocatorLib& default_allocator_lib();
