// The reading half of the value serialiser. Input is untrusted: every count
// grows its container as elements arrive, every back reference is checked,
// anything malformed raises "XRE1009" and a stream that ends inside a value
// raises EOSError ("XRE1033"), as every other short read does; either ends
// the read.
#include <string>

#include "runtime/library/array.h"
#include "runtime/library/container_hooks.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/library/map.h"
#include "runtime/io/serial_objects.h"
#include "runtime/io/stream.h"
#include "runtime/text/string_value.h"
#include "runtime/io/value_serializer.h"
#include "runtime/library/values.h"

namespace {
// Strings are read in blocks of this many characters, so a huge declared
// count costs memory only as its characters arrive. The block is on the
// native stack below the reader's last guard check: it stays well inside
// the guard's reserve (a unit may be read where little stack is left).
constexpr uint32_t string_block = 256;
}  // namespace

void ValueSerializer::fail() { fail_with("RuntimeError", "XRE1009"); }

void ValueSerializer::fail_with(const char* error_class, const char* key) {
  if (failed_) return;
  failed_ = true;
  raise_error(error_class, key);
}

bool ValueSerializer::failed() const { return failed_ || script_error_pending(); }

bool ValueSerializer::read_bytes(void* bytes, std::size_t n) {
  auto* out = static_cast<uint8_t*>(bytes);
  std::size_t got = 0;
  while (got < n && !failed_) {
    std::size_t step = stream_.read_some(out + got, n - got);
    if (step == 0) fail_with("EOSError", "XRE1033");
    got += step;
  }
  return got == n && !failed_;
}

bool ValueSerializer::read_u8(uint32_t& v) {
  uint8_t b[1];
  if (!read_bytes(b, 1)) return false;
  v = b[0];
  return true;
}
bool ValueSerializer::read_u16(uint32_t& v) {
  uint8_t b[2];
  if (!read_bytes(b, 2)) return false;
  v = uint32_t(b[0]) << 8 | b[1];
  return true;
}
bool ValueSerializer::read_u32(uint32_t& v) {
  uint8_t b[4];
  if (!read_bytes(b, 4)) return false;
  v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  return true;
}
bool ValueSerializer::read_u64(uint64_t& v) {
  uint32_t high, low;
  if (!read_u32(high) || !read_u32(low)) return false;
  v = uint64_t(high) << 32 | low;
  return true;
}

int32_t ValueSerializer::remember_value(const ScriptValue& value) {
  values_.push_back(value);
  return values_.count - 1;
}

// An empty stream holds no value and is no error; a stream that ends inside
// a value is a read past its end.
ScriptValue ValueSerializer::deserialize() {
  values_.clear();
  depth_ = 0;
  failed_ = false;
  if (script_error_pending()) return undefined_value;
  uint8_t tag;
  if (stream_.read_some(&tag, 1) == 0) return undefined_value;
  ScriptValue result = read_tagged(tag);
  return failed() ? undefined_value : result;
}

ScriptValue ValueSerializer::read_value() {
  uint32_t tag;
  if (failed() || !read_u8(tag)) return undefined_value;
  return read_tagged(tag);
}

ScriptValue ValueSerializer::read_tagged(uint32_t tag) {
  if (native_recursion_refused()) {
    failed_ = true;
    return undefined_value;
  }
  if (++depth_ > SERIAL_MAX_DEPTH) {
    fail();
    return undefined_value;
  }
  ScriptValue result;
  uint32_t u32;
  uint64_t u64;
  switch (tag) {
    case SERIAL_INSTANCE:
      result = read_instance();
      break;
    case SERIAL_NAMED_OBJECT:
      result = read_named_object();
      break;
    case SERIAL_BACK_REFERENCE:
      if (!read_u32(u32)) break;
      if (u32 >= uint32_t(values_.count))
        fail();
      else
        result = values_[int32_t(u32)];
      break;
    case SERIAL_UNDEFINED:
      result = undefined_value;
      break;
    case SERIAL_FALSE:
      result = ScriptValue::from_bool(false);
      break;
    case SERIAL_TRUE:
      result = ScriptValue::from_bool(true);
      break;
    case SERIAL_INT:
      if (read_u32(u32)) result = ScriptValue::from_int(int32_t(u32));
      break;
    case SERIAL_INT64:
      if (read_u64(u64)) result = ScriptValue::from_int(int32_t(uint32_t(u64)));
      break;
    case SERIAL_FLOAT:
      if (read_u32(u32)) result = ScriptValue::make_bits(TYPE_FLOAT, u32);
      break;
    case SERIAL_DOUBLE:
      if (read_u64(u64)) result = ScriptValue::from_float(float(std::bit_cast<double>(u64)));
      break;
    case SERIAL_STRING:
      result = read_string(1, false);
      break;
    case SERIAL_STRING16:
      result = read_string(2, false);
      break;
    case SERIAL_STRING32:
      result = read_string(4, false);
      break;
    case SERIAL_IDENTIFIER:
      result = read_string(1, true);
      break;
    case SERIAL_IDENTIFIER16:
      result = read_string(2, true);
      break;
    case SERIAL_IDENTIFIER32:
      result = read_string(4, true);
      break;
    case SERIAL_ARRAY:
      result = read_array();
      break;
    case SERIAL_MAP:
      result = read_map();
      break;
    case SERIAL_VALUES:
      result = read_values_pair();
      break;
    case SERIAL_CODE:
      result = read_code();
      break;
    default:
      break;  // null, and tags this format does not know
  }
  --depth_;
  return failed() ? undefined_value : result;
}

// Each character is stored as its low byte, the last byte of its big-endian
// field.
ScriptValue ValueSerializer::read_string(uint32_t char_bytes, bool identifier) {
  uint32_t count;
  if (!read_u32(count)) return undefined_value;
  std::string text;
  uint8_t block[string_block * 4];
  for (uint32_t done = 0; done < count;) {
    uint32_t n = count - done < string_block ? count - done : string_block;
    if (!read_bytes(block, std::size_t(n) * char_bytes)) return undefined_value;
    for (uint32_t i = 0; i < n; ++i) text.push_back(char(block[i * char_bytes + char_bytes - 1]));
    done += n;
  }
  ScriptValue result =
      identifier ? ScriptValue(ScriptIdentifier(text.data(), uint32_t(text.size()))) : ScriptString::make(text);
  remember_value(result);
  return result;
}

ScriptValue ValueSerializer::read_array() {
  uint32_t count;
  if (!read_u32(count)) return undefined_value;
  if (count > uint32_t(Array::MAX_LENGTH)) {
    fail();
    return undefined_value;
  }
  ScriptValue result = new_array(0);
  int32_t index = remember_value(result);
  for (uint32_t i = 0; i < count && !failed(); ++i) {
    ScriptValue element = read_value();
    if (Array* array = array_of(values_[index])) array->push_back(element);
  }
  return result;
}

ScriptValue ValueSerializer::read_map() {
  uint32_t count;
  if (!read_u32(count)) return undefined_value;
  ScriptValue result = new_map();
  remember_value(result);
  for (uint32_t i = 0; i < count && !failed(); ++i) {
    ScriptValue key = read_value();
    ScriptValue value = read_value();
    if (!failed()) map_of(result)->insert(key, value);
  }
  return result;
}

ScriptValue ValueSerializer::read_values_pair() {
  ScriptValue result = make_values1(undefined_value);
  remember_value(result);
  ScriptValue head = read_value();
  ScriptValue tail = read_value();
  static_cast<Values*>(result.object())->assign(head, tail);
  return result;
}

// A record whose class cannot be found still has its saved data read and
// dropped, so the values after it stay aligned.
ScriptValue ValueSerializer::read_instance() {
  int32_t index = remember_value(undefined_value);
  ScriptValue class_value = read_value();
  Class* klass = Class::of(class_value);
  ScriptValue instance = klass && !failed() ? serial_new_instance(klass) : undefined_value;
  values_[index] = instance;
  ScriptValue data = read_value();
  if (!failed() && instance.truthy()) default_serial_load(instance, map_of(data) ? data : null_value);
  return instance;
}

ScriptValue ValueSerializer::read_named_object() {
  int32_t index = remember_value(undefined_value);
  ScriptValue path = read_value();
  if (failed()) return undefined_value;
  ScriptValue object = resolve_object_path(path);
  values_[index] = object;
  return object;
}
