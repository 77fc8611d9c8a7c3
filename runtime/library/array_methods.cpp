#include "runtime/library/array_methods.h"

#include <string>

#include "runtime/iteration/array_iter.h"
#include "runtime/library/container_equal.h"
#include "runtime/library/container_iterate.h"
#include "runtime/library/container_text.h"
#include "runtime/text/string_value.h"

namespace array_members {
namespace {
Array& array(const ScriptValue& self) { return *array_part_of(self); }
}  // namespace

ScriptValue s_new(const ScriptValue& size) { return new_array(size.as_int()); }

ScriptValue empty(const ScriptValue& self) { return ScriptValue::from_bool(array(self).length() == 0); }

ScriptValue resize(const ScriptValue& self, const ScriptValue& n) {
  array(self).resize(n.as_int());
  return undefined_value;
}

ScriptValue upsize(const ScriptValue& self, const ScriptValue& n) {
  array(self).upsize(n.as_int());
  return undefined_value;
}

ScriptValue downsize(const ScriptValue& self, const ScriptValue& n) {
  array(self).downsize(n.as_int());
  return undefined_value;
}

ScriptValue slice(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n) {
  return array(self).slice(i.as_int(), n.as_int());
}

ScriptValue splice(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n) {
  return array(self).splice(i.as_int(), n.as_int());
}

ScriptValue pop_back(const ScriptValue& self) {
  array(self).pop_back();
  return undefined_value;
}

ScriptValue pop_front(const ScriptValue& self) {
  array(self).pop_front();
  return undefined_value;
}

namespace {
// An end of the array leaves without a frame while that is sure to raise
// nothing and run nothing: the array has elements, and the element's release
// destroys nothing that holds references (a plain value, a string, or an
// object held elsewhere too), since a last reference may be a fiber's, or
// lead to one, whose finally blocks then run.
Array* array_with_end_to_drop(const ScriptValue& self, bool back) {
  Array* a = array_part_of(self);
  if (!a || a->length() == 0) return nullptr;
  const ScriptValue& end = a->elements[back ? a->length() - 1 : 0];
  if (end.is_counted() && end.object()->count == 1 && end.type() != TYPE_HEAP_STRING) return nullptr;
  return a;
}
}  // namespace

int pop_back_direct(const ScriptValue& self, const ScriptValue*, int, ScriptValue*) {
  Array* a = array_with_end_to_drop(self, true);
  if (!a) return -1;
  a->pop_back();
  return 0;
}

int pop_front_direct(const ScriptValue& self, const ScriptValue*, int, ScriptValue*) {
  Array* a = array_with_end_to_drop(self, false);
  if (!a) return -1;
  a->pop_front();
  return 0;
}

ScriptValue push_back(const ScriptValue& self, const ScriptValue& value) {
  array(self).push_back(value);
  return undefined_value;
}

int push_back_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue*) {
  Array* a = array_part_of(self);
  if (!a || a->length() >= Array::MAX_LENGTH) return -1;
  a->push_back(args[0]);
  return 0;
}

ScriptValue push_front(const ScriptValue& self, const ScriptValue& value) {
  array(self).push_front(value);
  return undefined_value;
}

ScriptValue erase(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n) {
  array(self).erase(i.as_int(), n.as_int());
  return undefined_value;
}

ScriptValue insert(const ScriptValue& self, const ScriptValue& i, const ScriptValue& value) {
  array(self).insert(i.as_int(), value);
  return undefined_value;
}

ScriptValue each(const ScriptValue& self) { return new_array_iter(self, false); }

ScriptValue reverse(const ScriptValue& self) { return new_array_iter(self, true); }

ScriptValue clone(const ScriptValue& self) { return array(self).clone(); }

ScriptValue front(const ScriptValue& self) { return array(self).element_at(0); }

ScriptValue back(const ScriptValue& self) { return array(self).element_at(-1); }

namespace {
// An end element read in place: an empty array declines, and the thunk
// raises its error. Loaded whole before `out` is written, as `out` may hold
// the array's last reference.
bool end_element_get(const ScriptValue& self, ScriptValue& out, bool last) {
  Array* a = array_part_of(self);
  if (!a || a->length() == 0) return false;
  out = a->elements.data[last ? a->length() - 1 : 0];
  return true;
}
}  // namespace

bool front_get(const ScriptValue& self, ScriptValue& out) { return end_element_get(self, out, false); }

bool back_get(const ScriptValue& self, ScriptValue& out) { return end_element_get(self, out, true); }

ScriptValue clear(const ScriptValue& self) {
  array(self).clear();
  return undefined_value;
}

// The array is cleared before the iteration starts, so assigning an array to
// itself leaves it empty. A stored value keeps its position even when the
// iteration shrank the array meanwhile.
ScriptValue assign(const ScriptValue& self, const ScriptValue& iterable) {
  Array& a = array(self);
  a.clear();
  int32_t position = 0;
  each_value_of(iterable, [&](const ScriptValue& value) {
    if (position >= a.length() && !a.upsize(position - a.length() + 1)) return false;
    a.elements[position++] = value;
    return true;
  });
  return undefined_value;
}

// Appending an array to itself appends each element present at the start
// once, as `op_cat_assign` does, rather than chasing its own growth.
ScriptValue append(const ScriptValue& self, const ScriptValue& iterable) {
  Array& a = array(self);
  if (ScriptValue::raw_equal(self, iterable)) {
    a.append_elements(a, a.length());
    return undefined_value;
  }
  each_value_of(iterable, [&](const ScriptValue& value) { return a.push_back(value); });
  return undefined_value;
}

ScriptValue op_to_array(const ScriptValue& self) { return self; }

ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other) {
  ScriptValue result = array(self).clone();
  const Array& o = array(other);
  array(result).append_elements(o, o.length());
  return result;
}

ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other) {
  const Array& o = array(other);
  array(self).append_elements(o, o.length());
  return self;
}

ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other) {
  return ScriptValue::from_bool(arrays_equal(self, other));
}

ScriptValue op_at(const ScriptValue& self, const ScriptValue& i) { return array(self).element_at(i.as_int()); }

ScriptValue op_set_at(const ScriptValue& self, const ScriptValue& i, const ScriptValue& value) {
  array(self).set_at(i.as_int(), value);
  return undefined_value;
}

ScriptValue join(const ScriptValue& self, const ScriptValue& separator) {
  std::string text;
  write_array_text(text, self, separator, false);
  return string_value_of(text);
}

ScriptValue join(const ScriptValue& self) { return join(self, empty_string); }

// Written as an array directly rather than through write_text_of, which
// knows only plain arrays and would send a TreeNode back here.
ScriptValue to_s(const ScriptValue& self) {
  std::string text;
  write_array_text(text, self, ScriptString::from_literal(", "), true);
  return string_value_of(text);
}

IterationResults block_first(const ScriptValue& self) {
  ScriptValue it = new_array_iter(self, false);
  return array_iter_of(it)->block_next();
}

}  // namespace array_members

namespace array_iter_members {
IterationResults block_next(const ScriptValue& self) { return array_iter_of(self)->block_next(); }

int block_next_direct(const ScriptValue& self, const ScriptValue*, int, ScriptValue* results) {
  ArrayIter* it = array_iter_of(self);
  return it ? it->block_next_into(results) : -1;
}
}  // namespace array_iter_members
