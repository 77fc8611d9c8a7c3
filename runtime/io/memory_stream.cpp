#include "runtime/io/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "runtime/vm/error.h"
#include "runtime/text/string_value.h"

HostClassRecord class_record_MemoryStream;

namespace {
constexpr OpsTable memory_stream_ops = native_object_ops<MemoryStream>(&class_record_MemoryStream);
// Pours read in pieces of this size, so a huge count costs only what comes.
constexpr std::size_t POUR_PIECE = 65536;
}  // namespace

namespace {
// A seek may leave the position before the start, where nothing can go.
bool position_writable(int64_t position) {
  if (position >= 0) return true;
  raise_error("RuntimeError", "XRE1020");
  return false;
}
}  // namespace

// A write before the start, or past the largest buffer, raises and writes
// nothing (never attempting the allocation).
std::size_t MemoryStream::write(const void* bytes, std::size_t n) {
  if (!position_writable(position_)) return 0;
  uint8_t* target = buffer_.prepare_at(static_cast<uint64_t>(position_), n);
  if (!target) {
    raise_buffer_full();
    return 0;
  }
  if (n) std::memcpy(target, bytes, n);
  buffer_.commit(static_cast<uint64_t>(position_) + n);
  position_ += static_cast<int64_t>(n);
  sync();
  return n;
}

// Near the largest buffer, room for a whole piece may be lacking although
// the source has fewer bytes left: the rest then goes through `write` in
// pieces, stored while they fit, the first that does not raising.
std::size_t MemoryStream::pour(Stream& source, int64_t n) {
  if (&source == this) return Stream::pour(source, n);
  if (n <= 0 || !position_writable(position_)) return 0;
  std::size_t total = 0;
  auto remaining = static_cast<uint64_t>(n);
  do {
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(remaining, POUR_PIECE));
    uint8_t* target = buffer_.prepare_at(static_cast<uint64_t>(position_), want);
    if (!target) {
      sync();
      return total + Stream::pour(source, static_cast<int64_t>(remaining));
    }
    std::size_t got = source.read_some(target, want);
    buffer_.commit(static_cast<uint64_t>(position_) + got);
    position_ += static_cast<int64_t>(got);
    total += got;
    remaining -= got;
    if (got < want) break;
  } while (remaining > 0);
  sync();
  return total;
}

std::size_t MemoryStream::pour_all(Stream& source) {
  if (&source == this) return Stream::pour_all(source);
  if (!position_writable(position_)) return 0;
  std::size_t total = 0;
  for (;;) {
    uint8_t* target = buffer_.prepare_at(static_cast<uint64_t>(position_), POUR_BLOCK);
    if (!target) {
      sync();
      return total + Stream::pour_all(source);
    }
    std::size_t got = source.read_some(target, POUR_BLOCK);
    buffer_.commit(static_cast<uint64_t>(position_) + got);
    position_ += static_cast<int64_t>(got);
    total += got;
    if (got < POUR_BLOCK) break;
  }
  sync();
  return total;
}

ScriptValue MemoryStream::to_s() {
  text_ = ScriptString::make(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
  return text_;
}

bool MemoryStream::resize(int64_t size) {
  if (size < 0 || !buffer_.resize(static_cast<uint64_t>(size))) {
    raise_error("RuntimeError", "XRE1020");
    return false;
  }
  sync();
  return true;
}

void MemoryStream::clear() {
  position_ = 0;
  buffer_.clear();
  sync();
}

void MemoryStream::release_resources() {
  buffer_.release();
  text_.reset();
  sync();
}

void MemoryStream::visit_values(int delta) {
  Stream::visit_values(delta);
  gc_visit_value(delta, text_);
}

ScriptValue new_memory_stream() {
  return make_native_object<MemoryStream>(memory_stream_ops, class_record_MemoryStream);
}

MemoryStream* as_memory_stream(const ScriptValue& value) {
  return dynamic_cast<MemoryStream*>(as_native_object(value));
}
