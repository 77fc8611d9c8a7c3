// Writing any script value graph to a stream and reading it back: a
// pre-order stream of tagged values, big-endian field by field, in which
// every object-like value gets an index when first met so that shared and
// cyclic structure is written once and referred to afterwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "runtime/core/value.h"
#include "runtime/core/value_array.h"

class Stream;
struct Code;

enum SerialTag : uint8_t {
  SERIAL_INSTANCE = 0,
  SERIAL_NAMED_OBJECT = 1,
  SERIAL_BACK_REFERENCE = 2,
  SERIAL_NULL = 3,
  SERIAL_UNDEFINED = 4,
  SERIAL_FALSE = 5,
  SERIAL_TRUE = 6,
  SERIAL_INT = 7,
  SERIAL_INT64 = 8,
  SERIAL_FLOAT = 9,
  SERIAL_DOUBLE = 10,
  SERIAL_STRING = 11,
  SERIAL_STRING16 = 12,
  SERIAL_STRING32 = 13,
  SERIAL_IDENTIFIER = 14,
  SERIAL_IDENTIFIER16 = 15,
  SERIAL_IDENTIFIER32 = 16,
  SERIAL_ARRAY = 17,
  SERIAL_MAP = 18,
  SERIAL_VALUES = 19,
  SERIAL_CODE = 'x',
};

// A value's identity: its type bits and payload.
struct SerialIdentity {
  uint32_t type;
  uint64_t payload;
  bool operator==(const SerialIdentity&) const = default;
};
struct SerialIdentityHash {
  std::size_t operator()(const SerialIdentity& k) const noexcept {
    return std::hash<uint64_t>()(k.payload * 0x9E3779B97F4A7C15ull ^ k.type);
  }
};

class ValueSerializer {
 public:
  explicit ValueSerializer(Stream& stream);
  ValueSerializer(const ValueSerializer&) = delete;
  ValueSerializer& operator=(const ValueSerializer&) = delete;
  ~ValueSerializer();

  // Writes one value; indices start afresh.
  void serialize(const ScriptValue& value);
  // Reads one value; undefined when the stream is empty or the input is
  // malformed (then with "XRE1009" or "XRE1008" pending).
  ScriptValue deserialize();

  // --- writing ------------------------------------------------------------
  void write_value(const ScriptValue& value);
  // The index of a value written before, or -1 after recording it.
  int64_t find_written(const ScriptValue& value);
  void write_string(const ScriptValue& value);
  void write_code(const Code& code);
  template <class Field>
  void write_field(Field value);
  void write_u8(uint32_t v);
  void write_u16(uint32_t v);
  void write_u32(uint32_t v);

  // --- reading ------------------------------------------------------------
  ScriptValue read_value();
  ScriptValue read_tagged(uint32_t tag);
  // Reserves the next index for a value about to be filled in.
  int32_t remember_value(const ScriptValue& value);
  ScriptValue read_string(uint32_t char_bytes, bool identifier);
  ScriptValue read_array();
  ScriptValue read_map();
  ScriptValue read_values_pair();
  ScriptValue read_instance();
  ScriptValue read_named_object();
  ScriptValue read_code();
  template <class Field>
  bool read_field(Field& value);
  bool read_u8(uint32_t& v);
  bool read_u16(uint32_t& v);
  bool read_u32(uint32_t& v);
  bool read_u64(uint64_t& v);
  bool read_bytes(void* bytes, std::size_t n);

  // Raises "XRE1009" once; every later read fails at once.
  void fail();
  // The same with another error: the first failure is the one reported.
  void fail_with(const char* error_class, const char* key);
  bool failed() const;

 private:
  Stream& stream_;
  ScriptValue stream_value_;
  std::unordered_map<SerialIdentity, uint32_t, SerialIdentityHash> written_;
  // Keeps every written value alive, so no identity is reused by a new
  // object while the walk is under way.
  ValueArray written_values_;
  ValueArray values_;
  uint32_t depth_ = 0;
  bool failed_ = false;
};

// Nesting deeper than this is refused (writing) or malformed (reading), so a
// hostile or runaway graph cannot exhaust the native stack.
constexpr uint32_t SERIAL_MAX_DEPTH = 2000;

// `Stream.serialize` and `Stream.deserialize`.
void serialize_value(Stream& stream, const ScriptValue& value);
ScriptValue deserialize_value(Stream& stream);
