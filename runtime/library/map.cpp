#include "runtime/library/map.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/object/class.h"
#include "runtime/text/identifiers.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/core/memory.h"

HostClassRecord class_record_Map;
HostClassRecord class_record_Set;

namespace {
void free_map(ObjectHeader* object) {
  static_cast<Map*>(object)->~Map();
  runtime_free(object, sizeof(Map));
}

// The iterators are cut loose first: they may be released after the map in
// the same collection, and must not touch its entries then.
void release_map(ObjectHeader* object) {
  auto* map = static_cast<Map*>(object);
  while (map->live_iterators) map->detach_iterator(map->live_iterators);
  map->release_storage();
  map->default_value.reset();
}

// Erased entries hold nulls, so every position in use can be visited.
void visit_map(ObjectHeader* object, int delta) {
  auto* map = static_cast<Map*>(object);
  map->visit_references(delta);
  for (uint32_t i = 0; i < map->table.entry_end; ++i) {
    gc_visit_value(delta, map->table.entries[i].key);
    gc_visit_value(delta, map->table.entries[i].value);
  }
  gc_visit_value(delta, map->default_value);
}

constexpr OpsTable make_map_ops(const HostClassRecord* record) {
  OpsTable t = make_ops_table(record, 0, sizeof(Map), true, free_map);
  t.release_members = release_map;
  t.visit_children = visit_map;
  return t;
}

uint32_t* new_buckets(uint32_t count) {
  auto* buckets = static_cast<uint32_t*>(runtime_alloc(count * sizeof(uint32_t)));
  std::memset(buckets, 0, count * sizeof(uint32_t));
  return buckets;
}

std::size_t entry_bytes(uint32_t count) { return std::size_t(count) * sizeof(MapEntry); }

ScriptValue make_map_object(const OpsTable* ops, HostClassRecord* record) {
  auto* map = new (runtime_alloc(sizeof(Map))) Map();
  map->init(ops, host_class(record));
  map->table.buckets = new_buckets(Map::INITIAL_BUCKETS);
  map->table.set_bucket_count(Map::INITIAL_BUCKETS);
  return ScriptValue::adopt(map);
}
}  // namespace

const OpsTable Map::ops = make_map_ops(&class_record_Map);
const OpsTable Map::set_ops = make_map_ops(&class_record_Set);

// Lemire's remainder by multiplication: for 32-bit hashes and bucket counts
// the result equals hash % bucket_count exactly.
void MapTable::set_bucket_count(uint32_t n) {
  bucket_count = n;
  modulo_magic = UINT64_MAX / n + 1;
  // The smallest count for which count / n, in single precision, is above
  // 0.8: the table grows exactly on the fifth, ninth, nineteenth...
  // insertion.
  uint32_t c = n / 5 * 4;
  c = c > 2 ? c - 2 : 0;
  while (!(static_cast<float>(c) / static_cast<float>(n) > 0.8f)) ++c;
  grow_at = c;
}

ScriptValue new_map() { return make_map_object(&Map::ops, &class_record_Map); }
ScriptValue new_set() { return make_map_object(&Map::set_ops, &class_record_Set); }

MapEntry* Map::find_interned(const ScriptValue& key) const { return find_normalised(identifier_from_string(key)); }

// Each chain ends up in insertion order: walking the entries backwards and
// pushing each at its chain's head needs no tail pointers.
void Map::rebuild_chains() {
  std::memset(table.buckets, 0, table.bucket_count * sizeof(uint32_t));
  for (uint32_t i = table.entry_end; i-- > 0;) {
    MapEntry& e = table.entries[i];
    if (e.erased()) continue;
    uint32_t& bucket = table.buckets[table.bucket_index(map_key_hash(e.key))];
    e.chain_next() = bucket;
    bucket = i + 1;
  }
}

void Map::grow_buckets() {
  uint32_t count = table.bucket_count * 2 + 1;
  auto* buckets = static_cast<uint32_t*>(runtime_alloc(count * sizeof(uint32_t)));  // cleared by the rebuild
  runtime_free(table.buckets, table.bucket_count * sizeof(uint32_t));
  table.buckets = buckets;
  table.set_bucket_count(count);
  rebuild_chains();
}

// Live entries move down over the holes in order; an iterator stands on a
// live entry (or has ended) and moves with it.
void Map::squeeze_out_erased() {
  std::vector<MapIter*> walking;
  for (MapIter* it = live_iterators; it; it = it->next_live)
    if (it->position != MapIter::ENDED) walking.push_back(it);
  std::sort(walking.begin(), walking.end(), [](MapIter* a, MapIter* b) { return a->position < b->position; });
  std::size_t w = 0;
  uint32_t to = 0;
  for (uint32_t from = table.first_live; from < table.entry_end; ++from) {
    if (table.entries[from].erased()) continue;
    if (to != from) std::memcpy(static_cast<void*>(&table.entries[to]), &table.entries[from], sizeof(MapEntry));
    for (; w < walking.size() && walking[w]->position == from; ++w) walking[w]->position = to;
    ++to;
  }
  table.entry_end = to;
  table.first_live = 0;
  rebuild_chains();
}

// Holes are squeezed out first; the array doubles when that leaves less than
// a quarter of it free, so either way the work is paid for by the insertions
// it makes room for.
void Map::make_room() {
  if (table.count < table.entry_end) squeeze_out_erased();
  if (table.entry_end < table.entry_capacity - table.entry_capacity / 4) return;
  uint32_t capacity = table.entry_capacity ? table.entry_capacity * 2 : INITIAL_ENTRIES;
  table.entries = static_cast<MapEntry*>(
      table.entries ? runtime_realloc(table.entries, entry_bytes(table.entry_capacity), entry_bytes(capacity))
                    : runtime_alloc(entry_bytes(capacity)));
  table.entry_capacity = capacity;
}

// The key and value may be entries of this map: they are copied before the
// array can move.
void Map::append_entry(const ScriptValue& key, const ScriptValue& value) {
  ScriptValue k = key, v = value;
  if (table.entry_end == table.entry_capacity) make_room();
  if (++table.count >= table.grow_at) grow_buckets();
  uint32_t position = table.entry_end++;
  MapEntry& e = table.entries[position];
  new (&e.key) ScriptValue(std::move(k));
  new (&e.value) ScriptValue(std::move(v));
  uint32_t& bucket = table.buckets[table.bucket_index(map_key_hash(e.key))];
  e.chain_next() = bucket;
  bucket = position + 1;
}

// An existing key keeps its place in the order. The load test is made in
// single precision (see MapTable::set_bucket_count).
void Map::insert_normalised(const ScriptValue& key, const ScriptValue& value) {
  if (MapEntry* e = find_normalised(key)) {
    e->value = value;
    return;
  }
  append_entry(key, value);
}

void Map::insert(const ScriptValue& key, const ScriptValue& value) {
  if (needs_interning(key)) return insert_normalised(identifier_from_string(key), value);
  insert_normalised(key, value);
}

void Map::move_iterators_off(uint32_t position) {
  for (MapIter* it = live_iterators; it; it = it->next_live) {
    if (it->position != position) continue;
    uint32_t next = next_live(position);
    it->position = next < table.entry_end ? next : MapIter::ENDED;
  }
}

// The entry leaves the table before its key and value are released, so a
// release that reaches back into the map finds it consistent.
void Map::erase(const ScriptValue& key) {
  ScriptValue k = needs_interning(key) ? identifier_from_string(key) : key;
  uint32_t* link = &table.buckets[table.bucket_index(map_key_hash(k))];
  while (*link && !ScriptValue::raw_equal(table.entries[*link - 1].key, k))
    link = &table.entries[*link - 1].chain_next();
  if (!*link) return;
  uint32_t position = *link - 1;
  MapEntry& e = table.entries[position];
  *link = e.chain_next();
  move_iterators_off(position);
  ScriptValue old_key, old_value;
  old_key.take(e.key);
  old_value.take(e.value);
  e.mark_erased();
  --table.count;
  while (table.entry_end > 0 && table.entries[table.entry_end - 1].erased()) --table.entry_end;
  table.first_live = table.live_from(std::min(table.first_live, table.entry_end));
}

// Iterators end, then the entries leave the table before their keys and
// values are released; the buckets are the caller's.
void Map::drop_entries() {
  for (MapIter* it = live_iterators; it; it = it->next_live) it->position = MapIter::ENDED;
  MapEntry* entries = table.entries;
  uint32_t end = table.entry_end, capacity = table.entry_capacity;
  table.entries = nullptr;
  table.entry_capacity = table.entry_end = table.first_live = table.count = 0;
  // Detached: each key and value is released, none rewritten.
  for (uint32_t i = 0; i < end; ++i) {
    entries[i].key.release();
    entries[i].value.release();
  }
  if (entries) runtime_free(entries, entry_bytes(capacity));
}

// The buckets are zeroed first: a finaliser run by a release may look in
// the map, and must find it empty.
void Map::clear() {
  if (table.buckets) std::memset(table.buckets, 0, table.bucket_count * sizeof(uint32_t));
  drop_entries();
}

// A map going away frees its buckets rather than zeroing them: nothing
// reaches it any more (its count is gone, or a collection destroys it with
// no finaliser left to run), so no lookup meets the table half taken apart.
void Map::release_storage() {
  if (table.buckets) runtime_free(table.buckets, table.bucket_count * sizeof(uint32_t));
  table.buckets = nullptr;
  table.bucket_count = 0;
  drop_entries();
}

// The count is taken first: appending a map to itself only revisits its own
// entries, which are all present already.
void Map::append_map(const Map& other) {
  uint32_t n = other.table.count;
  for (uint32_t i = other.table.first_live, done = 0; done < n && i < other.table.entry_end;
       i = other.next_live(i), ++done) {
    const MapEntry& e = other.entry(i);
    insert(e.key, e.value);
  }
}

ScriptValue Map::clone() const {
  ScriptValue copy = new_map();
  map_of(copy)->append_map(*this);
  return copy;
}

void Map::attach_iterator(MapIter* iterator) {
  iterator->prev_live = nullptr;
  iterator->next_live = live_iterators;
  if (live_iterators) live_iterators->prev_live = iterator;
  live_iterators = iterator;
  iterator->attached_to = this;
}

void Map::detach_iterator(MapIter* iterator) {
  if (iterator->attached_to != this) return;
  (iterator->prev_live ? iterator->prev_live->next_live : live_iterators) = iterator->next_live;
  if (iterator->next_live) iterator->next_live->prev_live = iterator->prev_live;
  iterator->next_live = iterator->prev_live = nullptr;
  iterator->attached_to = nullptr;
  iterator->position = MapIter::ENDED;
}
