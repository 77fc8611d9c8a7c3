/*
 * Streams over a string's bytes without copying them. The inherited block points into the kept
 * string, release swaps in the empty string, and the collector visit keeps the string alive.
 */
#include "runtime/io/string_stream.h"

#include "runtime/text/string_value.h"

HostClassRecord class_record_StringStream;

namespace {
constexpr OpsTable string_stream_ops = native_object_ops<StringStream>(&class_record_StringStream);
}  // namespace

StringStream::StringStream(const ScriptValue& text)
    : PointerStream(nullptr, 0), text_(text.truthy() ? text : empty_string) {
  data_ = reinterpret_cast<const uint8_t*>(string_chars(text_));
  size_ = string_data_size(text_);
}

void StringStream::release_resources() {
  text_ = empty_string;
  data_ = reinterpret_cast<const uint8_t*>(string_chars(text_));
  size_ = 0;
}

void StringStream::visit_values(int delta) {
  Stream::visit_values(delta);
  gc_visit_value(delta, text_);
}

ScriptValue new_string_stream(const ScriptValue& text) {
  return make_native_object<StringStream>(string_stream_ops, class_record_StringStream, text);
}
