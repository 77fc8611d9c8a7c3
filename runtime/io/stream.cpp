#include "runtime/io/stream.h"

#include <algorithm>
#include <string>

#include "runtime/core/byte_buffer.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/text/char_reader.h"
#include "runtime/library/container_hooks.h"
#include "runtime/library/container_text.h"
#include "runtime/vm/error.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"

HostClassRecord class_record_Stream;

namespace {

// The base pour reads through a block of at most this size, so a huge count
// from a script costs no more memory than the data that actually comes.
constexpr std::size_t POUR_PIECE = 65536;

// Reads one character from the stream into the assembler; its length, 0
// when the stream gave nothing. A character cut off by the end of the data
// keeps only the bytes that came.
int read_char_bytes(Stream& stream, CharAssembler& assembler) {
  uint8_t byte;
  while (stream.read_some(&byte, 1) == 1) {
    if (assembler.add(byte)) break;
  }
  return assembler.length();
}

ScriptValue string_of(const ByteBuffer& buffer) {
  return ScriptString::make(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// A temporary block in runtime memory, freed with its size.
class ScratchBlock {
 public:
  explicit ScratchBlock(std::size_t size) : size_(size), data_(static_cast<uint8_t*>(runtime_alloc(size))) {}
  ~ScratchBlock() { runtime_free(data_, size_); }
  ScratchBlock(const ScratchBlock&) = delete;
  ScratchBlock& operator=(const ScratchBlock&) = delete;
  uint8_t* data() { return data_; }

 private:
  std::size_t size_;
  uint8_t* data_;
};

}  // namespace

std::size_t Stream::read_some(void* bytes, std::size_t n) {
  std::size_t got = read(bytes, n);
  if (n > 0 && got == 0) read_gave_nothing_ = true;
  return got;
}

// An operation a stream kind lacks reads as a missing member of its class,
// with the same "Class::operation" text.
void Stream::raise_unsupported(const char* operation) {
  ScriptValue klass = header.klass ? ScriptValue::from_object(header.klass) : null_value;
  raise_missing_member(current_interpreter(), klass, operation);
}

// --- unsupported by default ---------------------------------------------------

std::size_t Stream::write(const void*, std::size_t) {
  raise_unsupported("write");
  return 0;
}
std::size_t Stream::read(void*, std::size_t) {
  raise_unsupported("read");
  return 0;
}
int64_t Stream::tell() {
  raise_unsupported("tell");
  return 0;
}
void Stream::seek(int64_t) { raise_unsupported("seek"); }
int64_t Stream::available() {
  raise_unsupported("available");
  return 0;
}
int64_t Stream::stream_size() {
  raise_unsupported("size");
  return 0;
}

// --- text readers ---------------------------------------------------------------

ScriptValue Stream::read_char() {
  CharAssembler assembler(*runtime().ch_code);
  read_char_bytes(*this, assembler);
  return ScriptString::make(assembler.bytes(), static_cast<uint32_t>(assembler.length()));
}

// Characters are collected until n have come or a read gives nothing, so a
// stream that never reports its end still stops, and a huge n costs only
// what actually arrives.
ScriptValue Stream::get_s(int32_t n) {
  if (n <= 0 || eos()) return empty_string;
  if (n == 1) return read_char();
  ByteBuffer text;
  for (int32_t i = 0; i < n; ++i) {
    CharAssembler assembler(*runtime().ch_code);
    int length = read_char_bytes(*this, assembler);
    if (length == 0) break;
    if (!text.append(assembler.bytes(), static_cast<std::size_t>(length))) {
      raise_buffer_full();
      return empty_string;
    }
  }
  return string_of(text);
}

// Joining characters up to the end gives the same bytes as reading blocks up
// to the end, so blocks are read: straight into the buffer while it has room,
// else through a small block, so that the buffer only grows for bytes that
// actually come (a sized buffer does not triple just to find the end).
ScriptValue Stream::read_rest(std::size_t expected) {
  if (eos()) return empty_string;
  ByteBuffer text;
  text.reserve(std::min<uint64_t>(uint64_t{expected} + 1, ByteBuffer::MAX_SIZE));
  uint8_t block[4096];
  for (;;) {
    std::size_t room = text.capacity() - text.size();
    std::size_t got;
    if (room > 0) {
      got = read_some(text.data() + text.size(), room);
      text.commit(uint64_t{text.size()} + got);
    } else {
      got = read_some(block, sizeof block);
      if (!text.append(block, got)) {
        raise_buffer_full();
        return empty_string;
      }
    }
    if (got == 0) break;
  }
  return string_of(text);
}

ScriptValue Stream::get_s_all() { return read_rest(0); }

int32_t Stream::read_chars(ScriptValue* values, int32_t n) {
  int32_t filled = 0;
  while (filled < n && !eos()) {
    CharAssembler assembler(*runtime().ch_code);
    int length = read_char_bytes(*this, assembler);
    if (length == 0) break;
    values[filled++] = ScriptString::make(assembler.bytes(), static_cast<uint32_t>(length));
  }
  return filled;
}

// --- copying ------------------------------------------------------------------

std::size_t Stream::pour(Stream& source, int64_t n) {
  if (n <= 0) return 0;
  std::size_t piece = static_cast<std::size_t>(std::min<int64_t>(n, POUR_PIECE));
  ScratchBlock block(piece);
  std::size_t total = 0;
  auto remaining = static_cast<uint64_t>(n);
  while (remaining > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(remaining, piece));
    std::size_t got = source.read_some(block.data(), want);
    if (got == 0) break;
    std::size_t written = write(block.data(), got);
    total += written;
    remaining -= got;
    if (written < got || got < want) break;
  }
  return total;
}

std::size_t Stream::pour_all(Stream& source) {
  ScratchBlock block(POUR_BLOCK);
  std::size_t total = 0;
  for (;;) {
    std::size_t got = source.read_some(block.data(), POUR_BLOCK);
    if (got == 0) break;
    std::size_t written = write(block.data(), got);
    total += written;
    if (written < got || got < POUR_BLOCK) break;
  }
  return total;
}

// --- fixed-width values ---------------------------------------------------------

bool Stream::read_exact(void* bytes, std::size_t n) {
  auto* out = static_cast<uint8_t*>(bytes);
  std::size_t got = 0;
  while (got < n) {
    std::size_t step = read_some(out + got, n - got);
    if (step == 0) {
      raise_error("EOSError", "XRE1033");
      return false;
    }
    got += step;
  }
  return true;
}

// The buffers start zeroed: a read cut short yields the bytes that came,
// then zeros.
uint32_t Stream::read_u8() {
  uint8_t b[1] = {};
  read_exact(b, 1);
  return b[0];
}
uint32_t Stream::read_u16be() {
  uint8_t b[2] = {};
  read_exact(b, 2);
  return uint32_t{b[0]} << 8 | b[1];
}
uint32_t Stream::read_u16le() {
  uint8_t b[2] = {};
  read_exact(b, 2);
  return b[0] | uint32_t{b[1]} << 8;
}
uint32_t Stream::read_u32be() {
  uint8_t b[4] = {};
  read_exact(b, 4);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}
uint32_t Stream::read_u32le() {
  uint8_t b[4] = {};
  read_exact(b, 4);
  return b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
uint64_t Stream::read_u64be() {
  uint8_t b[8] = {};
  read_exact(b, 8);
  uint64_t value = 0;
  for (uint8_t byte : b) value = value << 8 | byte;
  return value;
}

void Stream::write_u8(uint32_t value) {
  uint8_t b[1] = {static_cast<uint8_t>(value)};
  write(b, 1);
}
void Stream::write_u16be(uint32_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  write(b, 2);
}
void Stream::write_u16le(uint32_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  write(b, 2);
}
void Stream::write_u32be(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  write(b, 4);
}
void Stream::write_u32le(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)};
  write(b, 4);
}

// A text whose making raised (a container's text too long, an element's
// "to_s" failing) is not written: a part of it would pass for the whole.
void Stream::write_text_of(const ScriptValue& value) {
  bool failed_before = script_error_pending();
  std::string text;
  ::write_text_of(text, value);
  if (!failed_before && script_error_pending()) return;
  write(text.data(), text.size());
}

// --- lookups -------------------------------------------------------------------

Stream* as_stream(const ScriptValue& value) { return dynamic_cast<Stream*>(as_native_object(value)); }

void raise_buffer_full() {
  static const std::string message =
      "buffer full: a memory stream or a text read holds at most " + std::to_string(ByteBuffer::MAX_SIZE) + " bytes";
  raise_runtime_error_text(message);
}

void skip_utf8_bom(Stream& stream) {
  int64_t start = stream.tell();
  uint8_t b[3] = {};
  if (stream.read(b, 3) == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return;
  stream.seek(start);
}
