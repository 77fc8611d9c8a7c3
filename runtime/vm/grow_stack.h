// GrowStack storage: runtime memory, the runtime's growth rule, slots kept
// constructed for reuse between pushes.
#pragma once
#include <utility>

#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"
#include "runtime/core/pod_array.h"

// push grows a full stack to the size grown_capacity gives, moving the elements into a new runtime
// block and constructing every further slot, so each slot up to capacity stays constructed. Popped
// slots keep their contents for the next push to reuse, and free_storage destroys all of them.
template <class T>
T& GrowStack<T>::push() {
  if (size_ == capacity_) {
    int32_t grown = grown_capacity(size_, capacity_, 1);
    T* block = static_cast<T*>(runtime_alloc(std::size_t(grown) * sizeof(T)));
    for (int32_t i = 0; i < capacity_; ++i) {
      new (&block[i]) T(std::move(data_[i]));
      data_[i].~T();
    }
    // Constructed now, so push can hand out any slot without constructing it.
    for (int32_t i = capacity_; i < grown; ++i) new (&block[i]) T();
    if (data_) runtime_free(data_, std::size_t(capacity_) * sizeof(T));
    data_ = block;
    capacity_ = grown;
  }
  return data_[size_++];
}

template <class T>
void GrowStack<T>::free_storage() {
  // Runs to capacity, not size, because push constructed every slot.
  for (int32_t i = 0; i < capacity_; ++i) data_[i].~T();
  if (data_) runtime_free(data_, std::size_t(capacity_) * sizeof(T));
  data_ = nullptr;
  size_ = capacity_ = 0;
}
