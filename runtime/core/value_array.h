// ValueArray: a growable array of counted values, the storage behind frames,
// classes, code tables and Array. Grows like PodArray; empty arrays point at
// the shared sentinel so they never allocate.
#pragma once
#include <cstdint>

#include "runtime/core/pod_array.h"
#include "runtime/core/value.h"

struct ValueArray {
  ScriptValue* data = static_cast<ScriptValue*>(empty_storage_sentinel());
  int32_t count = 0;
  int32_t capacity = 0;

  void init() {
    data = static_cast<ScriptValue*>(empty_storage_sentinel());
    count = capacity = 0;
  }
  // n null values.
  void init_nulls(int32_t n);
  // Makes room for n more values (null) and returns the first of them.
  ScriptValue* grow_by(int32_t n);
  void push_back(const ScriptValue& value);
  void resize(int32_t n);  // new values are null; dropped ones are released
  void clear();            // releases the values, keeps nothing

  // The element operations behind Array. New elements are undefined, and
  // counts and positions are already checked by the caller.
  void init_undefined(int32_t n);
  void init_from(const ScriptValue* first, const ScriptValue* last);
  void copy_from(const ValueArray& source) { init_from(source.data, source.data + source.count); }
  void upsize(int32_t n);
  void downsize(int32_t n);
  void resize_undefined(int32_t n);
  void erase(int32_t at, int32_t n);
  void insert(int32_t at, const ScriptValue& value);
  // Releases the elements but keeps the storage for reuse.
  void clear_elements();
  // Copies n values from `from` to `to` inside the array (ranges may overlap).
  void copy_within(int32_t to, int32_t from, int32_t n);
  void visit(int delta) const {
    for (int32_t i = 0; i < count; ++i) gc_visit_value(delta, data[i]);
  }
  ScriptValue& operator[](int32_t i) { return data[i]; }
  const ScriptValue& operator[](int32_t i) const { return data[i]; }

 private:
  void reserve(int32_t wanted);
};
