/*
 * Manages ArrayIter objects through an ops table. Creation records the array and a pointer to its
 * element storage, the release hook drops both, the visitor reports the array to the collector,
 * and the free hook destroys and frees the object. block_next wraps one step in IterationResults.
 */
#include "runtime/iteration/array_iter.h"

#include <new>

#include "runtime/object/class.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_ArrayIter;

namespace {
void free_array_iter(ObjectHeader* object) {
  static_cast<ArrayIter*>(object)->~ArrayIter();
  runtime_free(object, sizeof(ArrayIter));
}
void release_array_iter(ObjectHeader* object) {
  auto* it = static_cast<ArrayIter*>(object);
  // With elements null, step answers false at once instead of reading storage whose owner was just
  // dropped.
  it->elements = nullptr;
  it->array.reset();
}
void visit_array_iter(ObjectHeader* object, int delta) {
  auto* it = static_cast<ArrayIter*>(object);
  it->visit_references(delta);
  gc_visit_value(delta, it->array);
}
constexpr OpsTable make_array_iter_ops() {
  OpsTable t = make_ops_table(&class_record_ArrayIter, 0, sizeof(ArrayIter), true, free_array_iter);
  t.release_members = release_array_iter;
  t.visit_children = visit_array_iter;
  return t;
}
}  // namespace

const OpsTable ArrayIter::ops = make_array_iter_ops();

ScriptValue new_array_iter(const ScriptValue& array, bool reverse) {
  auto* it = new (runtime_alloc(sizeof(ArrayIter))) ArrayIter();
  it->init(&ArrayIter::ops, host_class(&class_record_ArrayIter));
  it->array = array;
  it->elements = &array_part_of(array)->elements;
  it->reverse = reverse;
  return ScriptValue::adopt(it);
}

IterationResults ArrayIter::block_next() {
  IterationResults r;
  r.count = block_next_into(r.values);
  return r;
}
