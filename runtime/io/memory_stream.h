// MemoryStream: a stream over a growing buffer of its own. Writing at the
// position sets the size to the end of what was written (cutting off what
// followed); a gap left by a seek past the end reads as zeros. The text
// builders collect their output here and take `to_s` once.
#pragma once
#include "runtime/core/byte_buffer.h"
#include "runtime/io/pointer_stream.h"

extern HostClassRecord class_record_MemoryStream;

class MemoryStream : public PointerStream {
 public:
  MemoryStream() : PointerStream(nullptr, 0) {}

  std::size_t write(const void* bytes, std::size_t n) override;
  // Both read straight into the buffer, except from the stream itself,
  // which copies through a temporary block.
  std::size_t pour(Stream& source, int64_t n) override;
  std::size_t pour_all(Stream& source) override;

  // The whole buffer as a String, kept until the next call.
  ScriptValue to_s();
  // Sets the size; added bytes are zero. A negative or huge size raises
  // "XRE1020" and changes nothing.
  bool resize(int64_t size);
  // Back to the start with nothing in it; the buffer is kept.
  void clear();
  uint32_t capacity() const { return buffer_.capacity(); }

  void release_resources() override;
  void visit_values(int delta) override;

 private:
  void sync() {
    data_ = buffer_.data();
    size_ = buffer_.size();
  }

  ByteBuffer buffer_;
  ScriptValue text_;
};

// A value holding a new empty MemoryStream.
ScriptValue new_memory_stream();
MemoryStream* as_memory_stream(const ScriptValue& value);
