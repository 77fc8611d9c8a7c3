// ScriptValue: every datum of the script language. A tag word, a reserved
// word that is always 0, and a 64-bit payload. Small data live in the value;
// everything else is a counted object reached through its header.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/core/object_header.h"

static_assert(std::endian::native == std::endian::little,
              "value payloads and serialised formats assume a little-endian host");

enum ValueType : uint32_t {
  TYPE_NULL = 0,
  TYPE_UNDEFINED = 1,
  TYPE_FALSE = 2,
  TYPE_TRUE = 3,
  TYPE_INT = 4,
  TYPE_FLOAT = 5,
  TYPE_IMMEDIATE = 6,
  TYPE_HOST_POINTER = 7,
  TYPE_NATIVE_DESCRIPTOR = 8,
  TYPE_FIELD_GETTER = 9,
  TYPE_FIELD_SETTER = 10,
  TYPE_SMALL_STRING = 11,
  TYPE_LITERAL_STRING = 12,
  TYPE_INTERNED_STRING = 13,
  TYPE_OBJECT = 16,
  TYPE_HEAP_STRING = 17,
  TYPE_ARRAY = 18,
  TYPE_VALUES = 19,
  TYPE_TREE_NODE = 20,
  TYPE_NATIVE_METHOD = 21,
  TYPE_NATIVE_FUN = 22,
  TYPE_METHOD = 23,
  TYPE_FUN = 24,
  TYPE_LAMBDA = 25,
  TYPE_FIBER = 26,
  TYPE_COUNT = 27,
};

constexpr uint32_t TYPE_BITS = 0x1F;
constexpr uint32_t COUNTED_BIT = 0x10;

class ScriptValue {
 public:
  uint32_t tag = TYPE_NULL;
  uint32_t reserved = 0;
  uint64_t payload = 0;

  // --- construction -------------------------------------------------------
  constexpr ScriptValue() = default;
  ScriptValue(const ScriptValue& other) : tag(other.tag), payload(other.payload) { retain(); }
  constexpr ScriptValue(ScriptValue&& other) noexcept : tag(other.tag), payload(other.payload) {
    other.tag = TYPE_NULL;
    other.payload = 0;
  }
  constexpr ~ScriptValue() { release(); }

  // Both words of the source are read, and it is retained, before the old
  // value is released: assigning a value to itself must not drop the last
  // reference in between, and the release may free the object the source
  // lives in (a slot of an object whose last reference this value holds).
  ScriptValue& operator=(const ScriptValue& other) {
    const uint32_t other_tag = other.tag;
    const uint64_t other_payload = other.payload;
    if (other_tag & COUNTED_BIT) ++reinterpret_cast<ObjectHeader*>(static_cast<uintptr_t>(other_payload))->count;
    release();
    tag = other_tag;
    payload = other_payload;
    return *this;
  }
  ScriptValue& assign(const ScriptValue& other) { return *this = other; }
  ScriptValue& operator=(ScriptValue&& other) noexcept {
    take(other);
    return *this;
  }
  // Releases the old value and steals the source's reference.
  void take(ScriptValue& other) {
    if (&other == this) return;
    release();
    tag = other.tag;
    payload = other.payload;
    other.tag = TYPE_NULL;
    other.payload = 0;
  }
  void init_from(const ScriptValue& other) {
    tag = other.tag;
    payload = other.payload;
    retain();
  }
  // Both words, no counting: for building values in place.
  void copy_bits(const ScriptValue& other) {
    tag = other.tag;
    payload = other.payload;
  }

  // An uncounted number written in place, with no value made and dropped:
  // an arithmetic path then holds no destructor, whatever the compiler
  // inlines around it.
  void set_int_bits(int32_t i) {
    tag = TYPE_INT;
    payload = static_cast<uint32_t>(i);
  }
  void set_float_bits(float f) {
    tag = TYPE_FLOAT;
    payload = std::bit_cast<uint32_t>(f);
  }

  static constexpr ScriptValue make_bits(uint32_t tag, uint64_t payload) { return ScriptValue(tag, payload); }
  static constexpr ScriptValue from_int(int32_t i) { return make_bits(TYPE_INT, static_cast<uint32_t>(i)); }
  static ScriptValue from_float(float f) { return make_bits(TYPE_FLOAT, std::bit_cast<uint32_t>(f)); }
  static constexpr ScriptValue from_bool(bool b) { return make_bits(b ? TYPE_TRUE : TYPE_FALSE, 0); }
  static constexpr ScriptValue undefined() { return make_bits(TYPE_UNDEFINED, 0); }
  // An owning value for an object that already has a home (adds a reference).
  static ScriptValue from_object(ObjectHeader* object) {
    ScriptValue v = make_bits(object->type(), reinterpret_cast<uintptr_t>(object));
    v.retain();
    return v;
  }
  // The value of a freshly built object: registers it with the object table
  // when its class asks for that, and hands the caller the first reference,
  // so a fresh object is never swept while native code still holds it.
  static ScriptValue adopt(ObjectHeader* object);

  // --- counting -----------------------------------------------------------
  constexpr bool is_counted() const { return tag & COUNTED_BIT; }
  ObjectHeader* object() const { return reinterpret_cast<ObjectHeader*>(static_cast<uintptr_t>(payload)); }
  void retain() const {
    if (is_counted()) ++object()->count;
  }
  constexpr void release() {
    if (is_counted()) {
      ObjectHeader* o = object();
      if (--o->count == 0) ObjectHeader::destroy(o);
    }
  }
  void reset() {
    ScriptValue old;
    old.take(*this);
  }

  // --- inspection ---------------------------------------------------------
  uint32_t type() const { return tag & TYPE_BITS; }
  bool truthy() const { return tag > TYPE_FALSE; }
  bool is_null() const { return tag == TYPE_NULL; }
  bool is_undefined() const { return tag == TYPE_UNDEFINED; }
  bool is_int() const { return type() == TYPE_INT; }
  bool is_float() const { return type() == TYPE_FLOAT; }
  bool is_object() const { return type() >= TYPE_OBJECT; }
  bool is_string() const {
    uint32_t t = type();
    return (t >= TYPE_SMALL_STRING && t <= TYPE_INTERNED_STRING) || t == TYPE_HEAP_STRING;
  }
  int32_t int_bits() const { return static_cast<int32_t>(static_cast<uint32_t>(payload)); }
  float float_bits() const { return std::bit_cast<float>(static_cast<uint32_t>(payload)); }
  int32_t as_int() const { return is_int() ? int_bits() : 0; }
  float as_float() const { return is_float() ? float_bits() : 0.0f; }
  template <class T>
  T* as_pointer() const {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(payload));
  }

  // Slots 5 to 7 for object values; other values have no members or outer.
  void define_member(const ScriptValue& primary, const ScriptValue& member, const ScriptValue& secondary,
                     uint32_t accessibility) const;
  void set_outer(const ScriptValue& outer_value) const;
  const ScriptValue& outer() const;

  // Identity: same type and same payload.
  static bool raw_equal(const ScriptValue& a, const ScriptValue& b) {
    return a.type() == b.type() && a.payload == b.payload;
  }

 private:
  constexpr ScriptValue(uint32_t t, uint64_t p) : tag(t), payload(p) {}
};

static_assert(sizeof(ScriptValue) == 16);

// Constant values that exist for the whole run; functions that return a value
// by address return one of these when there is none.
extern const ScriptValue null_value;
extern const ScriptValue undefined_value;
extern const ScriptValue empty_string;

inline void gc_visit_value(int delta, const ScriptValue& value) {
  if (value.is_counted()) gc_visit_object(delta, value.object());
}
