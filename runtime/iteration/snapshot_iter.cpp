/*
 * Implements iterators that walk a fixed Array in groups of `width` values per step. Four class
 * records each get their own ops table so each iterator reports its own class. The record passed
 * in selects the table. Both new_snapshot_iter and snapshot_iter_of search that set of four
 * tables. snapshot_block_next is the native block_next: it writes the iterator and the next group
 * into registers and returns them from the frame.
 */
#include "runtime/iteration/snapshot_iter.h"

#include "runtime/library/array.h"
#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"

namespace {
void free_snapshot(ObjectHeader* object) {
  static_cast<SnapshotIter*>(object)->~SnapshotIter();
  runtime_free(object, sizeof(SnapshotIter));
}
void release_snapshot(ObjectHeader* object) { static_cast<SnapshotIter*>(object)->items.reset(); }
void visit_snapshot(ObjectHeader* object, int delta) {
  auto* it = static_cast<SnapshotIter*>(object);
  it->visit_references(delta);
  gc_visit_value(delta, it->items);
}
constexpr OpsTable make_snapshot_ops(const HostClassRecord* record) {
  OpsTable t = make_ops_table(record, 0, sizeof(SnapshotIter), true, free_snapshot);
  t.release_members = release_snapshot;
  t.visit_children = visit_snapshot;
  return t;
}

// One operation record per class, so each iterator reports its own class.
constexpr HostClassRecord* iterator_records[] = {&class_record_MembersIter, &class_record_MembersIter2,
                                                 &class_record_InheritedClassesIter, &class_record_ArgumentsIter};
// The tables match iterator_records index by index, which the searches below rely on.
const OpsTable snapshot_ops[] = {make_snapshot_ops(iterator_records[0]), make_snapshot_ops(iterator_records[1]),
                                 make_snapshot_ops(iterator_records[2]), make_snapshot_ops(iterator_records[3])};
}  // namespace

ScriptValue new_snapshot_iter(HostClassRecord* record, const ScriptValue& items, int32_t width) {
  const OpsTable* ops = nullptr;
  for (int i = 0; i < 4; ++i)
    if (iterator_records[i] == record) ops = &snapshot_ops[i];
  // A record outside the four creates nothing and gives null.
  if (!ops) return null_value;
  auto* it = new (runtime_alloc(sizeof(SnapshotIter))) SnapshotIter();
  it->init(ops, host_class(record));
  it->items = items;
  it->width = width;
  return ScriptValue::adopt(it);
}

SnapshotIter* snapshot_iter_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT) return nullptr;
  const OpsTable* ops = value.object()->ops;
  for (const OpsTable& t : snapshot_ops)
    if (ops == &t) return static_cast<SnapshotIter*>(value.object());
  return nullptr;
}

void snapshot_block_next(NativeCallArgs* a) {
  SnapshotIter* it = snapshot_iter_of(a->self);
  Array* items = it ? array_of(it->items) : nullptr;
  Interpreter* in = a->interpreter;
  // The walk ends when fewer than `width` values remain. For example, with 5 items and width 2,
  // steps start at 0 and 2, then 4 + 2 > 5 ends the walk and the fifth item is never yielded.
  if (!items || it->position + it->width > items->length()) {
    in->return_values({null_value, null_value});
    return;
  }
  ScriptValue results[4] = {a->self};
  // Result 0 is the iterator itself and at most three values follow it.
  for (int32_t i = 0; i < it->width && i < 3; ++i) results[i + 1] = items->elements[it->position + i];
  it->position += it->width;
  // The result count is width + 1, capped at four.
  int32_t n = it->width < 3 ? it->width + 1 : 4;
  in->ensure_registers(in->register_base, n);
  for (int32_t i = 0; i < n; ++i) in->reg(i) = results[i];
  in->return_from_frame(0, n);
}
