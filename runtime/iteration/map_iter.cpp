/*
 * Walks a map's entry table by position for one of four kinds: pairs, keys, values or set members.
 * Each iterator attaches itself to its map's list of live iterators when created and detaches on
 * release before dropping the map reference. next_entry holds the walk: it returns the entry at
 * `position` and moves `position` on to the next live entry. Both step, used by native loops, and
 * block_next, used by script loops, shape that entry into their results.
 */
#include "runtime/iteration/map_iter.h"

#include <new>

#include "runtime/object/class.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_MapIter;

namespace {
void free_map_iter(ObjectHeader* object) {
  static_cast<MapIter*>(object)->~MapIter();
  runtime_free(object, sizeof(MapIter));
}
void release_map_iter(ObjectHeader* object) {
  auto* it = static_cast<MapIter*>(object);
  // Detaching first keeps the map from holding a link to an iterator that is going away.
  if (it->attached_to) it->attached_to->detach_iterator(it);
  it->map.reset();
}
void visit_map_iter(ObjectHeader* object, int delta) {
  auto* it = static_cast<MapIter*>(object);
  it->visit_references(delta);
  gc_visit_value(delta, it->map);
}
constexpr OpsTable make_map_iter_ops() {
  OpsTable t = make_ops_table(&class_record_MapIter, 0, sizeof(MapIter), true, free_map_iter);
  t.release_members = release_map_iter;
  t.visit_children = visit_map_iter;
  return t;
}
}  // namespace

const OpsTable MapIter::ops = make_map_iter_ops();

MapIter* map_iter_of(const ScriptValue& value) {
  // The ops pointer identifies a MapIter; any other object, or any non-object value, gives null.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &MapIter::ops) return nullptr;
  return static_cast<MapIter*>(value.object());
}

ScriptValue new_map_iter(const ScriptValue& map_value, MapIter::Kind kind) {
  Map* map = map_of(map_value);
  auto* it = new (runtime_alloc(sizeof(MapIter))) MapIter();
  it->init(&MapIter::ops, host_class(&class_record_MapIter));
  it->map = map_value;
  it->kind = kind;
  map->attach_iterator(it);
  // A map with no live entries leaves the position at ENDED, so the first step ends the walk.
  if (map->table.first_live < map->table.entry_end) it->position = map->table.first_live;
  return ScriptValue::adopt(it);
}

// Members of a set are the keys whose value is true; the others are passed
// over.
MapEntry* MapIter::next_entry() {
  if (position == ENDED) return nullptr;
  const Map* m = attached_to;
  auto step_on = [&] {
    uint32_t next = m->next_live(position);
    // Running off the entry table turns the position into ENDED, which the next call returns on at
    // once.
    position = next < m->table.entry_end ? next : ENDED;
  };
  if (kind == MEMBERS)
    while (position != ENDED && !m->entry(position).value.truthy()) step_on();
  if (position == ENDED) return nullptr;
  MapEntry* e = &m->entry(position);
  // Moving on before returning keeps `position` pointing at the next entry to yield.
  step_on();
  return e;
}

bool MapIter::step(ScriptValue& key, ScriptValue& value) {
  MapEntry* e = next_entry();
  if (!e) {
    key.reset();
    value.reset();
    return false;
  }
  // Both are copied before anything is released: a release may run code
  // that changes the map and moves its entries.
  ScriptValue first = kind == VALUES ? e->value : e->key;
  ScriptValue second = kind == PAIRS ? e->value : ScriptValue();
  key.take(first);
  value.take(second);
  return true;
}

IterationResults MapIter::block_next() {
  MapEntry* e = next_entry();
  if (!e) {
    // A pairs walk always gives three results, so its end also gives three nulls.
    if (kind == PAIRS) return {null_value, null_value, null_value};
    return {null_value, null_value};
  }
  ScriptValue self = ScriptValue::from_object(this);
  switch (kind) {
    case PAIRS:
      return {self, e->key, e->value};
    case VALUES:
      return {self, e->value};
    default:
      return {self, e->key};
  }
}
