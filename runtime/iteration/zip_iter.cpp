#include "runtime/iteration/zip_iter.h"

#include <new>

#include "runtime/library/array.h"
#include "runtime/object/class.h"
#include "runtime/iteration/for_each.h"
#include "runtime/core/memory.h"
#include "runtime/library/values.h"

namespace {
void free_zip(ObjectHeader* object) {
  static_cast<ZipIter*>(object)->~ZipIter();
  runtime_free(object, sizeof(ZipIter));
}
void release_zip(ObjectHeader* object) { static_cast<ZipIter*>(object)->iterators.reset(); }
void visit_zip(ObjectHeader* object, int delta) {
  auto* z = static_cast<ZipIter*>(object);
  z->visit_references(delta);
  gc_visit_value(delta, z->iterators);
}
constexpr OpsTable make_zip_ops() {
  OpsTable t = make_ops_table(&class_record_ZipIter, 0, sizeof(ZipIter), true, free_zip);
  t.release_members = release_zip;
  t.visit_children = visit_zip;
  return t;
}

// Puts `value` in front of the accumulated values.
ScriptValue prepend(const ScriptValue& value, const ScriptValue& rest) {
  ScriptValue cell = make_values1(value);
  static_cast<Values*>(cell.object())->assign(value, rest);
  return cell;
}
}  // namespace

const OpsTable ZipIter::ops = make_zip_ops();

ZipIter* zip_iter_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ZipIter::ops) return nullptr;
  return static_cast<ZipIter*>(value.object());
}

ScriptValue new_zip_iter(const ScriptValue& values) {
  auto* z = new (runtime_alloc(sizeof(ZipIter))) ZipIter();
  z->init(&ZipIter::ops, host_class(&class_record_ZipIter));
  z->iterators = values;
  return ScriptValue::adopt(z);
}

// Walks from the last held value to the first so that each one's value can
// be put in front of those after it; the last one's own multiple values are
// spliced in as they come. A zip of nothing ends at once rather than
// yielding null for ever.
IterationResults ZipIter::step(bool first) {
  ScriptValue self = ScriptValue::from_object(this);
  ScriptValue held = iterators;  // keeps the array while scripts run
  Array* array = array_of(held);
  if (!array || array->length() == 0) return {null_value, null_value};
  ScriptValue accumulated;
  bool finished = false;
  for (int32_t i = array->length(); i-- > 0;) {
    if (i >= array->length()) continue;  // a script shrank the array meanwhile
    ScriptValue current = array->elements[i];
    ScriptValue results[2];
    send_iteration_step(current, first, results, 2);
    if (i < array->length()) array->elements[i] = results[0];
    if (accumulated.is_null())
      accumulated = results[1].type() == TYPE_VALUES ? results[1] : make_values1(results[1]);
    else
      accumulated = prepend(results[1], accumulated);
    if (!results[0].truthy()) finished = true;
  }
  if (finished) return {null_value, null_value};
  return {self, accumulated};
}

void ZipIter::block_break() {
  ScriptValue held = iterators;
  Array* array = array_of(held);
  if (!array) return;
  for (int32_t i = 0; i < array->length(); ++i) {
    ScriptValue current = array->elements[i];
    call_block_break(current);
  }
}
