// Stream: the runtime's byte channel. Every stream class has the same sixteen
// operations; the base gives the character and text readers, copying between
// streams and the fixed-width readers and writers on top of `read` and
// `write`. An operation a class cannot do raises "XRE1015" and returns 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/object/embedded_native.h"
#include "runtime/core/value.h"

extern HostClassRecord class_record_Stream;

class Stream : public NativeObject {
 public:
  // Size of the block that pour_all copies through.
  static constexpr std::size_t POUR_BLOCK = 10240;

  // --- the operation table (slot 0 is the destructor) ----------------------
  int64_t size() { return stream_size(); }
  // n characters as one string; "" at the end or for n <= 0.
  virtual ScriptValue get_s(int32_t n);
  // Everything up to the end of the data.
  virtual ScriptValue get_s_all();
  // One character per slot until the data ends; the number of slots filled.
  virtual int32_t read_chars(ScriptValue* values, int32_t n);
  virtual std::size_t write(const void* bytes, std::size_t n);
  virtual std::size_t read(void* bytes, std::size_t n);
  virtual int64_t tell();
  virtual void seek(int64_t position);
  virtual int64_t available();
  virtual void close() {}
  virtual void flush() {}
  // Copies up to n bytes from `source`; the number copied.
  virtual std::size_t pour(Stream& source, int64_t n);
  // Copies until the source has nothing more to give; the number copied.
  virtual std::size_t pour_all(Stream& source);
  virtual int64_t stream_size();
  virtual bool eos() { return read_gave_nothing_; }

  // --- helpers on top of the table ------------------------------------------
  // Reads exactly n bytes, or raises "XRE1033" (EOSError) leaving the rest
  // of the buffer as it was.
  bool read_exact(void* bytes, std::size_t n);
  uint32_t read_u8();
  uint32_t read_u16be();
  uint32_t read_u16le();
  uint32_t read_u32be();
  uint32_t read_u32le();
  uint64_t read_u64be();
  void write_u8(uint32_t value);
  void write_u16be(uint32_t value);
  void write_u16le(uint32_t value);
  void write_u32be(uint32_t value);
  void write_u32le(uint32_t value);
  // The text of any value, as `print` writes it.
  void write_text_of(const ScriptValue& value);
  // One character as a string ("" when nothing could be read).
  ScriptValue read_char();

  // `read` that also notes when a request for bytes got none: readers that
  // cannot tell their end otherwise (standard input, the decompressor, a
  // file opened for writing) then report eos, and the text readers stop.
  std::size_t read_some(void* bytes, std::size_t n);

  // Raises "XRE1015" for `operation` on this stream's class.
  void raise_unsupported(const char* operation);

 protected:
  // Reads to the end of the data, into a buffer first sized for `expected`
  // bytes.
  ScriptValue read_rest(std::size_t expected);
  void forget_read_end() { read_gave_nothing_ = false; }

 private:
  bool read_gave_nothing_ = false;
};

// The stream in a value, or null when the value holds no stream.
Stream* as_stream(const ScriptValue& value);

// Raises the error of bytes that a memory buffer cannot hold (past
// ByteBuffer::MAX_SIZE): what cannot be stored is never dropped silently.
void raise_buffer_full();

// Skips a UTF-8 byte-order mark at the stream's position; any other three
// bytes (or fewer) are put back with a seek.
void skip_utf8_bom(Stream& stream);
