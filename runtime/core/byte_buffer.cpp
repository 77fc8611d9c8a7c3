/*
 * Grows, fills and frees a byte block through runtime_alloc and runtime_free; reserve does all
 * growth, and resize, append and prepare_at call it before touching bytes.
 */
#include "runtime/core/byte_buffer.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/memory.h"

uint8_t* ByteBuffer::empty_block() {
  static uint8_t empty[1] = {0};
  return empty;
}

// Only the bytes in use move to the new block. The rest is left as it is:
// whoever extends the size clears or fills what it adds.
bool ByteBuffer::reserve(uint64_t needed) {
  if (needed <= capacity_) return true;
  if (needed > MAX_SIZE) return false;
  // Example: capacity 100 and needed 150 give 150 + 200 = 350, capped at MAX_SIZE so the capacity
  // fits in 32 bits.
  uint64_t grown = std::min<uint64_t>(needed + 2 * uint64_t{capacity_}, MAX_SIZE);
  auto* block = static_cast<uint8_t*>(runtime_alloc(grown));
  if (size_) std::memcpy(block, data_, size_);
  // runtime_free takes the block's size, so capacity_ is updated only after the old block is
  // freed.
  if (data_) runtime_free(data_, capacity_);
  data_ = block;
  capacity_ = static_cast<uint32_t>(grown);
  return true;
}

bool ByteBuffer::resize(uint64_t size) {
  if (!reserve(size)) return false;
  if (size > size_) std::memset(data() + size_, 0, size - size_);
  size_ = static_cast<uint32_t>(size);
  return true;
}

bool ByteBuffer::append(const void* bytes, std::size_t count) {
  if (count == 0) return true;
  uint32_t old = size_;
  // The sum is taken in 64 bits so a huge count cannot wrap below the capacity.
  if (!reserve(uint64_t{old} + count)) return false;
  std::memcpy(data_ + old, bytes, count);
  size_ = old + static_cast<uint32_t>(count);
  return true;
}

uint8_t* ByteBuffer::prepare_at(uint64_t position, std::size_t count) {
  if (!reserve(position + count)) return nullptr;
  if (position > size_) std::memset(data_ + size_, 0, position - size_);
  return data() + position;
}

void ByteBuffer::release() {
  if (data_) runtime_free(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}
