/*
 * Allocates and maintains the Values cells that chain a call's surplus results. make_values2
 * builds its second cell first, so the values a and b give the chain a, then b, then undefined.
 * The ops table supplies the collector's hooks: values_visit reports head and tail,
 * release_members resets them, and values_free returns the block.
 */
#include "runtime/library/values.h"

#include "runtime/core/memory.h"

HostClassRecord Values::host_class;

namespace {
void values_free(ObjectHeader* object) { runtime_free(object, sizeof(Values)); }
void values_visit(ObjectHeader* object, int delta) {
  auto* v = static_cast<Values*>(object);
  gc_visit_value(delta, v->head);
  gc_visit_value(delta, v->tail);
}
constexpr OpsTable make_values_ops() {
  OpsTable t = make_ops_table(&Values::host_class, TYPE_VALUES, sizeof(Values), true, values_free);
  t.release_members = Values::release_members;
  t.visit_children = values_visit;
  return t;
}
}  // namespace

const OpsTable Values::ops = make_values_ops();

void Values::init(const ScriptValue& head_value, const ScriptValue& tail_value) {
  init_typed(&ops);
  // Placement new is used because runtime_alloc returns raw memory, so head and tail must be
  // constructed rather than assigned.
  new (&head) ScriptValue(head_value);
  new (&tail) ScriptValue(tail_value);
}

void Values::assign(const ScriptValue& head_value, const ScriptValue& tail_value) {
  head = head_value;
  tail = tail_value;
}

void Values::release_members(ObjectHeader* object) {
  auto* v = static_cast<Values*>(object);
  v->head.reset();
  v->tail.reset();
}

ScriptValue make_values1(const ScriptValue& head) {
  auto* v = static_cast<Values*>(runtime_alloc(sizeof(Values)));
  v->init(head, undefined_value);
  return ScriptValue::adopt(v);
}

ScriptValue make_values2(const ScriptValue& a, const ScriptValue& b) {
  ScriptValue rest = make_values1(b);
  auto* v = static_cast<Values*>(runtime_alloc(sizeof(Values)));
  v->init(a, rest);
  return ScriptValue::adopt(v);
}
