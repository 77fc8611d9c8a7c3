#include "runtime/map.h"

#include <cstring>
#include <new>

#include "runtime/class.h"
#include "runtime/identifiers.h"
#include "runtime/map_iter.h"
#include "runtime/memory.h"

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
    map->clear();
    if (map->table.buckets) runtime_free(map->table.buckets, map->table.bucket_count * sizeof(MapEntry*));
    map->table.buckets = nullptr;
    map->table.bucket_count = 0;
    map->default_value.reset();
}

void visit_map(ObjectHeader* object, int delta) {
    auto* map = static_cast<Map*>(object);
    map->visit_references(delta);
    for (MapEntry* e = map->table.first; e; e = e->order_next) {
        gc_visit_value(delta, e->key);
        gc_visit_value(delta, e->value);
    }
    gc_visit_value(delta, map->default_value);
}

constexpr OpsTable make_map_ops(const HostClassRecord* record) {
    OpsTable t = make_ops_table(record, 0, sizeof(Map), true, free_map);
    t.release_members = release_map;
    t.visit_children = visit_map;
    return t;
}

MapEntry** new_buckets(uint32_t count) {
    auto** buckets = static_cast<MapEntry**>(runtime_alloc(count * sizeof(MapEntry*)));
    std::memset(buckets, 0, count * sizeof(MapEntry*));
    return buckets;
}

// Heap and literal strings become their interned copy so that equal texts are
// one key; every other value is its own key.
bool needs_interning(const ScriptValue& key) {
    uint32_t type = key.type();
    return type == TYPE_HEAP_STRING || type == TYPE_LITERAL_STRING;
}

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

MapEntry** Map::bucket_of(const ScriptValue& key) const {
    return &table.buckets[table.bucket_index(map_key_hash(key))];
}

MapEntry* Map::find_normalised(const ScriptValue& key) const {
    for (MapEntry* e = *bucket_of(key); e; e = e->bucket_next)
        if (ScriptValue::raw_equal(e->key, key)) return e;
    return nullptr;
}

MapEntry* Map::find(const ScriptValue& key) const {
    if (needs_interning(key)) return find_normalised(identifier_from_string(key));
    return find_normalised(key);
}

const ScriptValue& Map::lookup(const ScriptValue& key) const {
    MapEntry* e = find(key);
    return e ? e->value : default_value;
}

// Entries end up in their new chains in insertion order: walking the order
// backwards and pushing each at its chain's head needs no tail pointers.
void Map::grow() {
    uint32_t count = table.bucket_count * 2 + 1;
    MapEntry** buckets = new_buckets(count);
    runtime_free(table.buckets, table.bucket_count * sizeof(MapEntry*));
    table.buckets = buckets;
    table.set_bucket_count(count);
    for (MapEntry* e = table.last; e; e = e->order_prev) {
        MapEntry** bucket = bucket_of(e->key);
        e->bucket_next = *bucket;
        *bucket = e;
    }
}

// An existing key keeps its place in the order. The load test is made in
// single precision (see MapTable::set_bucket_count).
void Map::insert(const ScriptValue& key, const ScriptValue& value) {
    if (needs_interning(key)) {
        ScriptValue interned = identifier_from_string(key);
        return insert(interned, value);
    }
    const ScriptValue& k = key;
    for (MapEntry* e = *bucket_of(k); e; e = e->bucket_next) {
        if (ScriptValue::raw_equal(e->key, k)) {
            e->value = value;
            return;
        }
    }
    if (++table.count >= table.grow_at) grow();
    auto* e = static_cast<MapEntry*>(runtime_alloc(sizeof(MapEntry)));
    new (&e->key) ScriptValue(k);
    new (&e->value) ScriptValue(value);
    MapEntry** bucket = bucket_of(k);
    e->bucket_next = *bucket;
    *bucket = e;
    e->order_next = nullptr;
    e->order_prev = table.last;
    if (table.last)
        table.last->order_next = e;
    else
        table.first = e;
    table.last = e;
}

void Map::move_iterators_off(const MapEntry* entry) {
    for (MapIter* it = live_iterators; it; it = it->next_live)
        if (it->current == entry) it->current = entry->order_next;
}

void Map::unlink(MapEntry* entry) {
    move_iterators_off(entry);
    MapEntry** link = bucket_of(entry->key);
    while (*link != entry) link = &(*link)->bucket_next;
    *link = entry->bucket_next;
    (entry->order_prev ? entry->order_prev->order_next : table.first) = entry->order_next;
    (entry->order_next ? entry->order_next->order_prev : table.last) = entry->order_prev;
    --table.count;
}

// The entry leaves the table before its key and value are released, so a
// release that reaches back into the map finds it consistent.
void Map::erase(const ScriptValue& key) {
    MapEntry* e = find(key);
    if (!e) return;
    unlink(e);
    ScriptValue k, v;
    k.take(e->key);
    v.take(e->value);
    runtime_free(e, sizeof(MapEntry));
}

void Map::clear() {
    for (MapIter* it = live_iterators; it; it = it->next_live) it->current = nullptr;
    MapEntry* e = table.first;
    table.first = table.last = nullptr;
    table.count = 0;
    if (table.buckets) std::memset(table.buckets, 0, table.bucket_count * sizeof(MapEntry*));
    while (e) {
        MapEntry* next = e->order_next;
        e->key.reset();
        e->value.reset();
        runtime_free(e, sizeof(MapEntry));
        e = next;
    }
}

// The count is taken first: appending a map to itself only revisits its own
// entries, which are all present already.
void Map::append_map(const Map& other) {
    uint32_t n = other.table.count;
    MapEntry* e = other.table.first;
    for (uint32_t i = 0; i < n && e; ++i, e = e->order_next) insert(e->key, e->value);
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
    iterator->current = nullptr;
}
