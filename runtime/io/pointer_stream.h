// The pointer family: streams over one block of bytes in memory. A
// PointerStream reads a block the host keeps alive; MemoryStream and
// StringStream build on it with a block of their own. A position may be set
// anywhere, but only the bytes of the block are ever read: at or past the
// end, and before the start, the stream is at its end.
#pragma once
#include "runtime/io/stream.h"

extern HostClassRecord class_record_PointerStream;

class PointerStream : public Stream {
 public:
  PointerStream(const void* data, uint32_t size);

  ScriptValue get_s(int32_t n) override;
  ScriptValue get_s_all() override;
  std::size_t read(void* bytes, std::size_t n) override;
  int64_t tell() override { return position_; }
  void seek(int64_t position) override { position_ = position; }
  int64_t available() override { return static_cast<int64_t>(remaining()); }
  int64_t stream_size() override { return size_; }
  bool eos() override { return remaining() == 0; }

  const uint8_t* bytes() const { return data_; }

 protected:
  // Bytes from the position to the end; 0 when the position is outside.
  std::size_t remaining() const {
    return position_ >= 0 && position_ < size_ ? static_cast<std::size_t>(size_ - position_) : 0;
  }

  const uint8_t* data_;
  uint32_t size_;
  int64_t position_ = 0;
};

// A value holding a new PointerStream over a host block (not owned; a null
// pointer reads as an empty block).
ScriptValue new_pointer_stream(const void* data, uint32_t size);
