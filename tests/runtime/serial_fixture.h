// Serialising into a memory stream and reading back from bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/text/string_value.h"
#include "runtime/io/value_serializer.h"
#include "runtime_fixture.h"

using Bytes = std::vector<uint8_t>;

class SerialTest : public RuntimeTest {
 protected:
  static ScriptValue I(int32_t v) { return ScriptValue::from_int(v); }
  static ScriptValue S(const char* text) { return ScriptString::make(text); }

  // Serialises into a fresh memory stream, then copies that stream's contents, taken as a string,
  // byte for byte.
  static Bytes bytes_of(const ScriptValue& value) {
    ScriptValue stream = new_memory_stream();
    serialize_value(*as_stream(stream), value);
    ScriptValue text = as_memory_stream(stream)->to_s();
    const auto* data = reinterpret_cast<const uint8_t*>(string_chars(text));
    return Bytes(data, data + string_data_size(text));
  }
  // Reads one value back from the bytes through a pointer stream over the vector's data.
  static ScriptValue read_bytes(const Bytes& bytes) {
    ScriptValue stream = new_pointer_stream(bytes.data(), uint32_t(bytes.size()));
    return deserialize_value(*as_stream(stream));
  }
  // Serialises and reads back in one step, so a test can compare a value with the copy returned by
  // a full round trip.
  static ScriptValue round_trip(const ScriptValue& value) { return read_bytes(bytes_of(value)); }
};
