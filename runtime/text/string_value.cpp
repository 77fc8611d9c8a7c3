/*
 * Builds and reads the four string forms. Readers switch on the value's type: small strings keep
 * their bytes in the payload, literal and interned strings point at characters and keep the length
 * in the tag, and heap strings point at a StringBody whose characters follow it in one allocation.
 * The factories choose the form in a fixed order. Three bytes or fewer become small, a text that
 * is_single_character accepts is interned, and anything else is a heap copy, or a kept pointer for
 * literals. A heap body is freed through the ops table by free_string_body.
 */
#include "runtime/text/string_value.h"

#include <cstdint>
#include <new>

#include "runtime/text/char_codes.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/intern_table.h"
#include "runtime/core/memory.h"
#include "runtime/text/text_bytes.h"
#include "runtime/text/text_limit.h"

HostClassRecord StringBody::host_class;

namespace {
// The freed size is recomputed from the stored length, so a body's length must stay the one it was
// allocated with.
void free_string_body(ObjectHeader* object) {
  auto* body = static_cast<StringBody*>(object);
  std::size_t size = StringBody::allocation_size(body->length);
  body->~StringBody();
  runtime_free(body, size);
}

uint32_t tag_length(const ScriptValue& value) { return value.tag >> STRING_LENGTH_SHIFT; }

const StringBody* body_of(const ScriptValue& value) { return static_cast<const StringBody*>(value.object()); }

ScriptValue pointer_string(uint32_t type, const char* chars, uint32_t length) {
  // The type and the length shifted to bit 6 and up share the tag, and the pointer itself is the
  // payload.
  return ScriptValue::make_bits(type | length << STRING_LENGTH_SHIFT, reinterpret_cast<uintptr_t>(chars));
}

// A heap string whose characters the caller writes at once: only the
// terminator is set, since clearing bytes about to be overwritten is waste.
ScriptValue new_heap_string(uint32_t length) {
  void* block = runtime_alloc(StringBody::allocation_size(length));
  // The header is constructed in the raw block. The characters start right after the struct, where
  // allocation_size reserved length + 1 bytes.
  auto* body = new (block) StringBody;
  body->init_typed(&StringBody::ops);
  body->chars = static_cast<char*>(block) + sizeof(StringBody);
  body->length = length;
  body->chars[length] = '\0';
  return ScriptValue::adopt(body);
}
}  // namespace

// Bodies are not registered with the object table: the last release frees
// them at once, so the size word lacks the table-owned bit.
const OpsTable StringBody::ops =
    make_ops_table(&StringBody::host_class, TYPE_HEAP_STRING, sizeof(StringBody), false, free_string_body);

bool is_string_value(const ScriptValue& value) { return value.is_string(); }

uint32_t string_data_size(const ScriptValue& value) {
  switch (value.type()) {
    case TYPE_SMALL_STRING:
    case TYPE_LITERAL_STRING:
      return tag_length(value);
    case TYPE_INTERNED_STRING: {
      uint32_t length = tag_length(value);
      // A saturated tag means the true length is read from in front of the interned characters.
      return length == STRING_LENGTH_SATURATED ? InternTable::stored_length(value.as_pointer<const char>()) : length;
    }
    case TYPE_HEAP_STRING:
      return body_of(value)->length;
    default:
      return 0;
  }
}

const char* string_chars(const ScriptValue& value) {
  switch (value.type()) {
    case TYPE_SMALL_STRING:
      // small() zeroes the whole payload before copying at most three bytes, so the byte after the
      // text is always NUL.
      return reinterpret_cast<const char*>(&value.payload);
    case TYPE_LITERAL_STRING:
    case TYPE_INTERNED_STRING:
      return value.as_pointer<const char>();
    case TYPE_HEAP_STRING:
      return body_of(value)->chars;
    default:
      return "";
  }
}

char* heap_string_chars(const ScriptValue& value) {
  return value.type() == TYPE_HEAP_STRING ? static_cast<StringBody*>(value.object())->chars : nullptr;
}

bool is_empty_string(const ScriptValue& value) { return ScriptValue::raw_equal(value, empty_string); }

ScriptString::ScriptString(const char* text) { assign(text, cstr_length(text)); }

void ScriptString::assign(const char* chars, uint32_t length) {
  ScriptValue made = make(chars, length);
  take(made);
}

void ScriptString::assign_literal(const char* chars, uint32_t length) {
  ScriptValue made = literal(chars, length);
  take(made);
}

ScriptValue ScriptString::small(const char* chars, uint32_t length) {
  uint64_t payload = 0;
  // For example, "ab" gives the tag TYPE_SMALL_STRING | 2 << 6, and its payload holds 'a', 'b',
  // then zeros.
  std::memcpy(&payload, chars, length);
  return ScriptValue::make_bits(TYPE_SMALL_STRING | length << STRING_LENGTH_SHIFT, payload);
}

// One-character texts are interned: a character range or a string walk makes
// the same few of them over and over.
ScriptValue ScriptString::make(const char* chars, uint32_t length) {
  // Small is tested first, so only texts of four bytes or more can reach the interned branch.
  if (length <= SMALL_STRING_MAX) return small(chars, length);
  if (is_single_character(chars, length))
    return make_identifier_hashed(chars, length, hash_bytes(chars, length), false);
  ScriptValue result = new_heap_string(length);
  // Only the text bytes are copied, because new_heap_string already wrote the terminator.
  copy_bytes(heap_string_chars(result), chars, length);
  return result;
}

// A literal too long for the tag's length field is copied to the heap.
ScriptValue ScriptString::literal(const char* chars, uint32_t length) {
  if (length <= SMALL_STRING_MAX) return small(chars, length);
  if (is_single_character(chars, length)) return make_identifier_hashed(chars, length, hash_bytes(chars, length), true);
  // A length of 0x3FFFFFF or more cannot sit in the 26-bit field, so the text is copied to the
  // heap instead.
  if (length >= STRING_LENGTH_SATURATED) return make(chars, length);
  return pointer_string(TYPE_LITERAL_STRING, chars, length);
}

ScriptValue ScriptString::from_literal(const char* text) { return literal(text, cstr_length(text)); }

ScriptValue ScriptString::make_heap(uint32_t length) {
  ScriptValue result = new_heap_string(length);
  // Unlike new_heap_string, every byte is cleared, because the caller may fill only part of it.
  std::memset(heap_string_chars(result), 0, length);
  return result;
}

ScriptValue ScriptString::concat(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  // An empty side still goes through make, so the other part is copied (or made small or interned)
  // rather than returned as is.
  if (a_length == 0) return make(b, b_length);
  if (b_length == 0) return make(a, a_length);
  // The lengths are summed in 64 bits so the sum cannot wrap before the limit check. Over the
  // limit, the result is the empty string.
  uint64_t total = uint64_t{a_length} + b_length;
  if (text_too_long(total)) [[unlikely]]
    return ScriptString();
  // For example, "a" + "bc" has a total of 3, so it is joined on the stack and returned small.
  if (total <= SMALL_STRING_MAX) {
    char joined[SMALL_STRING_MAX];
    copy_bytes(joined, a, a_length);
    copy_bytes(joined + a_length, b, b_length);
    return small(joined, static_cast<uint32_t>(total));
  }
  ScriptValue result = new_heap_string(static_cast<uint32_t>(total));
  char* out = heap_string_chars(result);
  copy_bytes(out, a, a_length);
  copy_bytes(out + a_length, b, b_length);
  return result;
}

ScriptValue concat_values(const ScriptValue& a, const ScriptValue& b) {
  // Both copies stay alive while their pointers are read, and a small string's bytes live inside
  // these copies.
  StringBytes left(a);
  StringBytes right(b);
  return ScriptString::concat(left.data(), left.size(), right.data(), right.size());
}
