/*
 * Implements the iterators of integer and character ranges, both advancing in place as block_next
 * is called. The integer iterator counts a 64-bit current value up to an exclusive end. The
 * character iterator keeps the current and end strings and steps through ch_range_step in
 * character-code order. It uses a sticky `finished` flag to stop when the end cannot be reached or
 * the codes stop growing. Each kind is recognised by its own ops table.
 */
#include "runtime/iteration/range_iter.h"

#include <new>

#include "runtime/iteration/ch_range_steps.h"
#include "runtime/text/char_codes.h"
#include "runtime/object/class.h"
#include "runtime/core/memory.h"
#include "runtime/text/string_value.h"

namespace {
template <class T>
void free_iter(ObjectHeader* object) {
  static_cast<T*>(object)->~T();
  runtime_free(object, sizeof(T));
}
void release_ch_iter(ObjectHeader* object) {
  auto* it = static_cast<ChRangeIter*>(object);
  it->current.reset();
  it->end.reset();
}
void visit_ch_iter(ObjectHeader* object, int delta) {
  auto* it = static_cast<ChRangeIter*>(object);
  it->visit_references(delta);
  gc_visit_value(delta, it->current);
  gc_visit_value(delta, it->end);
}
constexpr OpsTable make_int_iter_ops() {
  OpsTable t = make_ops_table(&class_record_IntRangeIter, 0, sizeof(IntRangeIter), true, free_iter<IntRangeIter>);
  // IntRangeIter holds only plain integers, so it needs no member release and no value visiting
  // beyond the base instance.
  t.visit_children = ScriptObject::visit_instance;
  return t;
}
constexpr OpsTable make_ch_iter_ops() {
  OpsTable t = make_ops_table(&class_record_ChRangeIter, 0, sizeof(ChRangeIter), true, free_iter<ChRangeIter>);
  t.release_members = release_ch_iter;
  t.visit_children = visit_ch_iter;
  return t;
}

// The stepper writes at most this many bytes; an end longer than that is
// never reached by stepping.
constexpr uint32_t longest_steppable_code = 8;

int compare_codes(const ScriptValue& a, const ScriptValue& b) {
  StringBytes x(a), y(b);
  // Compares two strings by their bytes in character-code order: negative, zero or positive.
  return compare_char_codes(x.data(), int(x.size()), y.data(), int(y.size()));
}
}  // namespace

const OpsTable IntRangeIter::ops = make_int_iter_ops();
const OpsTable ChRangeIter::ops = make_ch_iter_ops();

IntRangeIter* int_range_iter_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &IntRangeIter::ops) return nullptr;
  return static_cast<IntRangeIter*>(value.object());
}

ChRangeIter* ch_range_iter_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ChRangeIter::ops) return nullptr;
  return static_cast<ChRangeIter*>(value.object());
}

ScriptValue new_int_range_iter(int64_t begin, int64_t end) {
  auto* it = new (runtime_alloc(sizeof(IntRangeIter))) IntRangeIter();
  it->init(&IntRangeIter::ops, host_class(&class_record_IntRangeIter));
  it->current = begin;
  it->end = end;
  return ScriptValue::adopt(it);
}

ScriptValue new_ch_range_iter(const ScriptValue& first, const ScriptValue& last) {
  auto* it = new (runtime_alloc(sizeof(ChRangeIter))) ChRangeIter();
  it->init(&ChRangeIter::ops, host_class(&class_record_ChRangeIter));
  it->current = first;
  it->end = last;
  return ScriptValue::adopt(it);
}

IterationResults IntRangeIter::block_next() {
  // Once current reaches end it stays there, so every later call also ends. For example, begin 4
  // and end 8 yield 4, 5, 6 and 7.
  if (current >= end) return {null_value, null_value};
  // The narrowing to 32 bits holds because current is below end, and end is at most one past the
  // largest Int.
  ScriptValue yielded = ScriptValue::from_int(int32_t(current));
  ++current;
  return {ScriptValue::from_object(this), yielded};
}

// Stepping ends when the code stops growing (the stepper's longest code was
// reached) or the end can never be reached, instead of yielding the same
// character for ever.
IterationResults ChRangeIter::block_next() {
  // An end longer than the stepper can write would never be passed, so the walk ends before
  // yielding anything.
  if (finished || string_data_size(end) > longest_steppable_code) {
    finished = true;
    return {null_value, null_value};
  }
  ScriptValue yielded;
  if (!ch_range_step(current, end, yielded)) {
    finished = true;
    return {null_value, null_value};
  }
  // If the new current is not above the value just yielded, stepping has stopped advancing, so
  // this value is the last one and the next call ends the walk.
  if (compare_codes(current, yielded) <= 0) finished = true;
  return {ScriptValue::from_object(this), yielded};
}
