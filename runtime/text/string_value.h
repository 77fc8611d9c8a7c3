// Text values. A string is a ScriptValue in one of four forms: up to three
// bytes inline (small), a pointer to program-owned constant characters
// (literal), a pointer into the intern table (interned), or a counted heap
// body. Every form is NUL-terminated.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

// Lengths of the inline and constant forms live in tag bits 6 and up.
constexpr uint32_t STRING_LENGTH_SHIFT = 6;
// The tag has 26 bits of length. An interned text that long or longer keeps
// this value in the tag and its true length in the four bytes before its
// characters (see InternTable).
constexpr uint32_t STRING_LENGTH_SATURATED = 0xFFFFFFFFu >> STRING_LENGTH_SHIFT;
constexpr uint32_t SMALL_STRING_MAX = 3;

// The object behind a heap string; its characters follow it in the same block.
// The text never changes once the string is handed out, so the interned copy
// of it, once looked up, is remembered: a string used again as a map key or a
// name is not hashed again. The length comes first to sit in the header's
// tail padding.
struct StringBody : ObjectHeader {
  uint32_t length;
  char* chars;
  const char* interned = nullptr;

  static const OpsTable ops;
  static HostClassRecord host_class;
  static std::size_t allocation_size(uint32_t length) { return sizeof(StringBody) + length + 1; }
};

bool is_string_value(const ScriptValue& value);
// Byte length of any string form; 0 for values that are not strings.
uint32_t string_data_size(const ScriptValue& value);
// The bytes of a string held by reference. For a small string the pointer is
// into the value itself and dies with it. Non-strings give "".
const char* string_chars(const ScriptValue& value);
inline std::string_view string_view_of(const ScriptValue& value) {
  return {string_chars(value), string_data_size(value)};
}
// Writable characters of a heap string just made by ScriptString::make_heap.
char* heap_string_chars(const ScriptValue& value);

// Keeps a string alive (and a small string's bytes in place) while native
// code reads it, whatever the source value does meanwhile.
class StringBytes {
 public:
  explicit StringBytes(const ScriptValue& value) : value_(value) {}
  const char* data() const { return string_chars(value_); }
  uint32_t size() const { return string_data_size(value_); }
  std::string_view view() const { return {data(), size()}; }
  const ScriptValue& value() const { return value_; }

 private:
  ScriptValue value_;
};

// A ScriptValue that is built as a string. Same layout as ScriptValue, so it
// converts to one freely; every factory returns an owning value.
class ScriptString : public ScriptValue {
 public:
  ScriptString() : ScriptValue(empty_string) {}
  explicit ScriptString(const char* text);
  ScriptString(const char* chars, uint32_t length) { assign(chars, length); }

  // Small, a one-character text interned, otherwise a heap copy.
  void assign(const char* chars, uint32_t length);
  // Small, a one-character text interned, otherwise a literal keeping the
  // pointer; the characters must outlive the runtime.
  void assign_literal(const char* chars, uint32_t length);

  const char* chars() const { return string_chars(*this); }
  const char* c_str() const { return string_chars(*this); }
  uint32_t data_size() const { return string_data_size(*this); }

  static ScriptValue make(const char* chars, uint32_t length);
  static ScriptValue make(std::string_view text) { return make(text.data(), static_cast<uint32_t>(text.size())); }
  static ScriptValue from_literal(const char* text);
  static ScriptValue literal(const char* chars, uint32_t length);
  static ScriptValue small(const char* chars, uint32_t length);
  // A heap string of `length` bytes (all NUL) for the caller to fill
  // through heap_string_chars before anyone else sees it.
  static ScriptValue make_heap(uint32_t length);
  // An empty part gives the other part's assign; three bytes or fewer in
  // all are small; otherwise a new heap string.
  static ScriptValue concat(const char* a, uint32_t a_length, const char* b, uint32_t b_length);
};

ScriptValue concat_values(const ScriptValue& a, const ScriptValue& b);

bool is_empty_string(const ScriptValue& value);
// Small and interned strings: equal names are identical values.
inline bool is_identifier_form(const ScriptValue& value) {
  uint32_t type = value.type();
  return type == TYPE_SMALL_STRING || type == TYPE_INTERNED_STRING;
}
