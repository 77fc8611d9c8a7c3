// A growable block of bytes in runtime memory: the buffer of MemoryStream and
// of the text readers. Growth follows the runtime's rule (the needed size
// plus twice the old capacity), and bytes added by growth read as zero.
#pragma once
#include <cstddef>
#include <cstdint>

class ByteBuffer {
 public:
  // No buffer grows past this; a request beyond it fails instead of
  // attempting a huge allocation. Growing to it takes the old block and the
  // new one at once, so the bound keeps that under half a gigabyte.
  static constexpr uint64_t MAX_SIZE = uint64_t{1} << 28;

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() { release(); }

  // Never null: an empty buffer points at a static empty block.
  uint8_t* data() { return data_ ? data_ : empty_block(); }
  const uint8_t* data() const { return data_ ? data_ : empty_block(); }
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }

  // Makes room for `needed` bytes; false (and nothing changed) beyond
  // MAX_SIZE.
  bool reserve(uint64_t needed);
  // Sets the size; the bytes between the old and the new size are zero.
  bool resize(uint64_t size);
  bool append(const void* bytes, std::size_t count);
  // Room for `count` bytes at `position`, the bytes between the size and
  // the position cleared; the caller fills them and calls commit. Null
  // (nothing changed) beyond MAX_SIZE.
  uint8_t* prepare_at(uint64_t position, std::size_t count);
  // Sets the size after prepare_at; may cut off bytes after it.
  void commit(uint64_t size) { size_ = static_cast<uint32_t>(size); }
  void clear() { size_ = 0; }
  void release();

 private:
  static uint8_t* empty_block();

  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
};
