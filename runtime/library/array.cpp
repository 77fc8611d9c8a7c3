/*
 * Bounds-checked operations on script arrays, built over the `elements` vector. Negative indices
 * count from the end. Any index or count out of range raises the one shared index error and
 * returns a failure value: -1, false, null or undefined, depending on the method. Counts are
 * checked in 64 bits against MAX_LENGTH before the vector changes, so a failed call leaves the
 * array as it was.
 */
#include "runtime/library/array.h"

#include <new>

#include "runtime/vm/error.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_Array;

namespace {
void free_array(ObjectHeader* object) {
  static_cast<Array*>(object)->~Array();
  runtime_free(object, sizeof(Array));
}
void release_array(ObjectHeader* object) { static_cast<Array*>(object)->elements.clear(); }
void visit_array(ObjectHeader* object, int delta) { static_cast<Array*>(object)->elements.visit(delta); }

constexpr OpsTable make_array_ops() {
  // The type argument passed here is TYPE_ARRAY, where the other object kinds in this runtime pass
  // 0.
  OpsTable t = make_ops_table(&class_record_Array, TYPE_ARRAY, sizeof(Array), true, free_array);
  t.release_members = release_array;
  t.visit_children = visit_array;
  return t;
}

Array* allocate_array() {
  auto* array = new (runtime_alloc(sizeof(Array))) Array();
  array->init_typed(&Array::ops);
  return array;
}

// A count that would take the array past its limit (or below nothing).
bool bad_count(int64_t current, int64_t change) {
  int64_t result = current + change;
  // The sum is taken in 64 bits so it cannot wrap. For example, current 10 with change -11 gives
  // -1, which is rejected.
  return result < 0 || result > Array::MAX_LENGTH;
}
}  // namespace

const OpsTable Array::ops = make_array_ops();

void raise_index_error() { raise_error("RuntimeError", "XRE1020"); }

ScriptValue new_array(int32_t n) {
  if (bad_count(0, n)) {
    raise_index_error();
    return null_value;
  }
  Array* array = allocate_array();
  // New elements start out undefined.
  array->elements.init_undefined(n);
  return ScriptValue::adopt(array);
}

ScriptValue new_array_from_range(const ScriptValue* first, const ScriptValue* last) {
  Array* array = allocate_array();
  array->elements.init_from(first, last);
  return ScriptValue::adopt(array);
}

int32_t Array::checked_index(int32_t i) const {
  // Negative i counts from the end. With length 5, i = -1 gives 4, and i = -6 gives -1, which
  // raises the error.
  int64_t at = i < 0 ? int64_t{i} + length() : i;
  if (at < 0 || at >= length()) {
    raise_index_error();
    return -1;
  }
  return static_cast<int32_t>(at);
}

const ScriptValue& Array::element_at_checked(int32_t i) const {
  int32_t at = checked_index(i);
  // A failed index returns undefined after raising the error.
  return at < 0 ? undefined_value : elements[at];
}

bool Array::set_at_checked(int32_t i, const ScriptValue& value) {
  int32_t at = checked_index(i);
  if (at < 0) return false;
  elements[at] = value;
  return true;
}

bool Array::insert(int32_t i, const ScriptValue& value) {
  // The +1 lets -1 mean the end of the array. With length 5, i = -1 inserts at 5, which appends.
  int64_t at = i < 0 ? int64_t{i} + length() + 1 : i;
  if (at < 0 || at > length() || bad_count(length(), 1)) {
    raise_index_error();
    return false;
  }
  elements.insert(static_cast<int32_t>(at), value);
  return true;
}

namespace {
// Start of a valid range (i, n) of an array of `length`, or -1.
int32_t range_start(int32_t i, int32_t n, int32_t length) {
  int64_t at = i < 0 ? int64_t{i} + length : i;
  // Both the start and the end of the range must fit. With length 5, (i = -2, n = 2) starts at 3
  // and ends at 5, which is accepted; n = 3 would end at 6, which raises the error.
  if (at < 0 || at >= length || n < 0 || at + n > length) return -1;
  return static_cast<int32_t>(at);
}
}  // namespace

bool Array::erase(int32_t i, int32_t n) {
  int32_t at = range_start(i, n, length());
  if (at < 0) {
    raise_index_error();
    return false;
  }
  elements.erase(at, n);
  return true;
}

// An empty slice asks nothing of the position.
ScriptValue Array::slice(int32_t i, int32_t n) const {
  // For example, slice(5, 0) on an array of length 5 gives an empty array, although range_start
  // would reject position 5.
  if (n == 0) return new_array(0);
  int32_t at = range_start(i, n, length());
  if (at < 0) {
    raise_index_error();
    return null_value;
  }
  return new_array_from_range(elements.data + at, elements.data + at + n);
}

ScriptValue Array::splice(int32_t i, int32_t n) {
  // Slicing first means a bad range raises before anything is erased, and it keeps the removed
  // elements to return.
  ScriptValue part = slice(i, n);
  if (part.is_null()) return null_value;
  if (!erase(i, n)) return null_value;
  return part;
}

ScriptValue Array::clone() const { return new_array_from_range(elements.data, elements.data + length()); }

bool Array::resize(int32_t n) {
  // Sets the length to n outright, unlike upsize and downsize, which take n as the amount of
  // change.
  if (n < 0 || n > MAX_LENGTH) {
    raise_index_error();
    return false;
  }
  elements.resize_undefined(n);
  return true;
}

bool Array::upsize(int32_t n) {
  // n is checked as growth on top of the current length.
  if (n < 0 || bad_count(length(), n)) {
    raise_index_error();
    return false;
  }
  elements.upsize(n);
  return true;
}

bool Array::downsize(int32_t n) {
  // n can be at most the current length.
  if (n < 0 || n > length()) {
    raise_index_error();
    return false;
  }
  elements.downsize(n);
  return true;
}

// Indexing by position after each push keeps this right when `other` is
// this array and its storage moves while growing.
bool Array::append_elements(const Array& other, int32_t n) {
  // The whole count is checked before the first push, so a failure appends nothing.
  if (bad_count(length(), n)) {
    raise_index_error();
    return false;
  }
  for (int32_t i = 0; i < n; ++i) elements.insert(length(), other.elements[i]);
  return true;
}
