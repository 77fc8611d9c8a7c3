// Array: the growable array of script values behind array literals, tree
// nodes and the lists native code hands to scripts. Positions arrive as
// script Ints and are checked here: a bad one raises "XRE1020" and changes
// nothing.
#pragma once
#include <cstdint>
#include <new>

#include "runtime/core/host_class.h"
#include "runtime/core/value_array.h"

extern HostClassRecord class_record_Array;

struct Array : ObjectHeader {
  ValueArray elements;

  // No array grows past this many elements (a gigabyte of values); a
  // request beyond it is an index error rather than an allocation attempt.
  static constexpr int32_t MAX_LENGTH = 1 << 26;

  static const OpsTable ops;

  int32_t length() const { return elements.count; }
  ScriptValue value() { return ScriptValue::from_object(this); }

  // Element i (negative from the end), or undefined after raising. A
  // position already in range is handled inline.
  const ScriptValue& element_at(int32_t i) const {
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(elements.count)) return elements.data[i];
    return element_at_checked(i);
  }
  bool set_at(int32_t i, const ScriptValue& value) {
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(elements.count)) return set_at_checked(i, value);
    elements.data[i] = value;
    return true;
  }
  // Before position i; a negative i counts from length + 1.
  bool insert(int32_t i, const ScriptValue& value);
  // Appending into spare room is the common case and moves nothing, so it
  // copies the value straight into place; the rest goes through insert.
  bool push_back(const ScriptValue& value) {
    if (elements.count < elements.capacity && elements.count < MAX_LENGTH) {
      new (&elements.data[elements.count]) ScriptValue(value);
      ++elements.count;
      return true;
    }
    return insert(length(), value);
  }
  bool push_front(const ScriptValue& value) { return insert(0, value); }
  bool pop_back() { return erase(length() - 1, 1); }
  bool pop_front() { return erase(0, 1); }
  bool erase(int32_t i, int32_t n);
  // A new array with the n elements from i; null after raising.
  ScriptValue slice(int32_t i, int32_t n) const;
  ScriptValue splice(int32_t i, int32_t n);
  ScriptValue clone() const;
  bool resize(int32_t n);
  bool upsize(int32_t n);
  bool downsize(int32_t n);
  void clear() { elements.clear_elements(); }
  // Appends the first n elements of `other` (which may be this array).
  bool append_elements(const Array& other, int32_t n);

  // Position for reading or writing, or -1 after raising.
  int32_t checked_index(int32_t i) const;

 private:
  const ScriptValue& element_at_checked(int32_t i) const;
  bool set_at_checked(int32_t i, const ScriptValue& value);
};

// The Array in a value, or null for any other value. Inline: the machine asks
// on every index operation.
inline Array* array_of(const ScriptValue& value) {
  return value.type() == TYPE_ARRAY ? static_cast<Array*>(value.object()) : nullptr;
}

// The Array part of a value: an Array, or a TreeNode, which is an Array with
// a tag and a line. The library's Array members work on both; the machine's
// own fast paths stay with array_of.
inline Array* array_part_of(const ScriptValue& value) {
  uint32_t type = value.type();
  return type == TYPE_ARRAY || type == TYPE_TREE_NODE ? static_cast<Array*>(value.object()) : nullptr;
}

// n undefined elements; null after raising for a negative or huge n.
ScriptValue new_array(int32_t n);
ScriptValue new_array_from_range(const ScriptValue* first, const ScriptValue* last);

void raise_index_error();
