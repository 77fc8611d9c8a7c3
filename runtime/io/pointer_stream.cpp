/*
 * Implements reading for PointerStream over a block it does not own. `read` copies bytes from the
 * position. `get_s` measures characters in place with the runtime's character coder. `get_s_all`
 * takes everything left. Each one moves `position_` forward by the bytes it consumed. All of them
 * are bounded by `remaining()`, so a position outside the block gives nothing.
 * `new_pointer_stream` wraps a stream in a script value through the class's ops table.
 */
#include "runtime/io/pointer_stream.h"

#include <algorithm>
#include <cstring>

#include "runtime/text/char_reader.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"

HostClassRecord class_record_PointerStream;

namespace {
// This one-byte block stands in for a null pointer, so `data_` is never null; the size is forced
// to 0, so it is never read.
const uint8_t empty_block[1] = {0};
constexpr OpsTable pointer_stream_ops = native_object_ops<PointerStream>(&class_record_PointerStream);
}  // namespace

PointerStream::PointerStream(const void* data, uint32_t size)
    : data_(data ? static_cast<const uint8_t*>(data) : empty_block), size_(data ? size : 0) {}

std::size_t PointerStream::read(void* bytes, std::size_t n) {
  // For example, with size 10, position 7 and n 5, three bytes are copied and the position becomes
  // 10.
  std::size_t count = std::min(n, remaining());
  if (count == 0) return 0;
  std::memcpy(bytes, data_ + position_, count);
  position_ += static_cast<int64_t>(count);
  return count;
}

// Characters are measured in place; the result is the run of bytes they
// cover, which ends early at the end of the block.
ScriptValue PointerStream::get_s(int32_t n) {
  std::size_t left = remaining();
  if (n <= 0 || left == 0) return empty_string;
  const uint8_t* start = data_ + position_;
  std::size_t used = 0;
  // Stops after n characters or when the measured bytes reach the end of the block, whichever
  // comes first.
  for (int32_t i = 0; i < n && used < left; ++i)
    used += char_length_in_block(*runtime().ch_code, start + used, left - used);
  position_ += static_cast<int64_t>(used);
  return ScriptString::make(reinterpret_cast<const char*>(start), static_cast<uint32_t>(used));
}

ScriptValue PointerStream::get_s_all() {
  std::size_t left = remaining();
  if (left == 0) return empty_string;
  const uint8_t* start = data_ + position_;
  position_ = size_;
  return ScriptString::make(reinterpret_cast<const char*>(start), static_cast<uint32_t>(left));
}

ScriptValue new_pointer_stream(const void* data, uint32_t size) {
  return make_native_object<PointerStream>(pointer_stream_ops, class_record_PointerStream, data, size);
}
