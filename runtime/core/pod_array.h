// PodArray: a growable array of fixed-size plain records, and the shared
// empty storage that empty containers point at.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/core/memory.h"

// The shared empty storage, never freed; inline because every empty container
// is set up and tested against it.
extern unsigned char g_empty_storage_word[16];
inline void* empty_storage_sentinel() { return g_empty_storage_word; }
inline void* container_alloc(std::size_t size) { return runtime_alloc(size); }
inline void container_free(void* pointer, std::size_t size) {
  if (pointer != empty_storage_sentinel()) runtime_free(pointer, size);
}
// Grows or shrinks container storage from container_alloc, contents moved bitwise.
void* container_realloc(void* pointer, std::size_t old_size, std::size_t new_size);

struct PodArray {
  void* data = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t element_size = 0;

  void init(int32_t record_size, int32_t initial_count);
  void copy_from(const PodArray& other);
  void assign(const void* records, int32_t n);
  void resize(int32_t n);
  void shrink_by(int32_t n) { count -= n; }
  void reserve_more(int32_t n);
  void push_back(const void* record);
  void release();

  template <class T>
  T* as() {
    return static_cast<T*>(data);
  }
  template <class T>
  const T* as() const {
    return static_cast<const T*>(data);
  }
  void* at(int32_t i) { return static_cast<char*>(data) + std::size_t(i) * element_size; }
};

// The growth rule shared by PodArray, ValueArray and the machine's stacks:
// exactly n the first time, then count + capacity / 2 + n + 2.
inline int32_t grown_capacity(int32_t count, int32_t capacity, int32_t n) {
  return capacity == 0 ? n : count + capacity / 2 + n + 2;
}
