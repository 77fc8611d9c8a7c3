/*
 * Stores fixed-size records in one runtime-allocated block. Every growth goes through
 * reserve_more, which raises count by the amount asked and, when that exceeds capacity, copies
 * into a block sized by grown_capacity.
 */
#include "runtime/core/pod_array.h"

#include <cstring>

#include "runtime/core/memory.h"

alignas(16) unsigned char g_empty_storage_word[16];

void* container_realloc(void* pointer, std::size_t old_size, std::size_t new_size) {
  // The shared empty storage is never handed to runtime_realloc; a fresh block takes its place.
  if (pointer == empty_storage_sentinel()) return runtime_alloc(new_size);
  return runtime_realloc(pointer, old_size, new_size);
}

void PodArray::init(int32_t record_size, int32_t initial_count) {
  element_size = record_size;
  data = nullptr;
  count = capacity = 0;
  // reserve_more raises count as well, so init(8, 4) yields four uninitialised records in a block
  // of exactly four.
  if (initial_count > 0) reserve_more(initial_count);
}

void PodArray::copy_from(const PodArray& other) {
  element_size = other.element_size;
  data = nullptr;
  count = capacity = 0;
  assign(other.data, other.count);
}

void PodArray::assign(const void* records, int32_t n) {
  count = 0;
  // Only a larger n replaces the block; reserve_more then sets count to n.
  if (n > capacity) {
    release();
    reserve_more(n);
  } else {
    count = n;
  }
  if (n) std::memcpy(data, records, std::size_t(n) * element_size);
}

void PodArray::resize(int32_t n) {
  // Shrinking only lowers count and keeps the storage.
  if (n < count)
    shrink_by(count - n);
  else if (n > count)
    reserve_more(n - count);
}

void PodArray::reserve_more(int32_t n) {
  if (count + n <= capacity) {
    count += n;
    return;
  }
  // E.g. count 4, capacity 4, n 1 gives 4 + 2 + 1 + 2 = 9 slots.
  int32_t grown = grown_capacity(count, capacity, n);
  void* block = runtime_alloc(std::size_t(grown) * element_size);
  if (count) std::memcpy(block, data, std::size_t(count) * element_size);
  if (data) runtime_free(data, std::size_t(capacity) * element_size);
  data = block;
  capacity = grown;
  count += n;
}

void PodArray::push_back(const void* record) {
  // The record may live in this array's own storage, which growing frees.
  unsigned char copy[256];
  const void* source = record;
  if (element_size <= int32_t(sizeof copy)) {
    std::memcpy(copy, record, element_size);
    source = copy;
  }
  reserve_more(1);
  std::memcpy(at(count - 1), source, element_size);
}

void PodArray::release() {
  if (data) runtime_free(data, std::size_t(capacity) * element_size);
  data = nullptr;
  count = capacity = 0;
}
