#include "runtime/map.h"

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
    for (uint32_t i = 0; i < count; ++i) buckets[i] = nullptr;
    return buckets;
}

// Strings become their interned copy so that equal texts are one key.
ScriptValue normalised(const ScriptValue& key) {
    uint32_t type = key.type();
    return type == TYPE_HEAP_STRING || type == TYPE_LITERAL_STRING ? identifier_from_string(key) : key;
}

ScriptValue make_map_object(const OpsTable* ops, HostClassRecord* record) {
    auto* map = new (runtime_alloc(sizeof(Map))) Map();
    map->init(ops, host_class(record));
    map->table.buckets = new_buckets(Map::INITIAL_BUCKETS);
    map->table.bucket_count = Map::INITIAL_BUCKETS;
    return ScriptValue::adopt(map);
}
}  // namespace

const OpsTable Map::ops = make_map_ops(&class_record_Map);
const OpsTable Map::set_ops = make_map_ops(&class_record_Set);

// The payload is 64 bits wide; folding its halves keeps pointer keys that
// differ only above bit 31 apart.
uint32_t map_key_hash(const ScriptValue& key) {
    auto folded = static_cast<uint32_t>(key.payload ^ (key.payload >> 32));
    return key.type() ^ (folded >> 3) ^ folded;
}

Map* map_of(const ScriptValue& value) {
    if (value.type() != TYPE_OBJECT) return nullptr;
    const OpsTable* ops = value.object()->ops;
    return ops == &Map::ops || ops == &Map::set_ops ? static_cast<Map*>(value.object()) : nullptr;
}

ScriptValue new_map() { return make_map_object(&Map::ops, &class_record_Map); }
ScriptValue new_set() { return make_map_object(&Map::set_ops, &class_record_Set); }

MapEntry** Map::bucket_of(const ScriptValue& key) const {
    return &table.buckets[map_key_hash(key) % table.bucket_count];
}

MapEntry* Map::find(const ScriptValue& key) const {
    ScriptValue k = normalised(key);
    for (MapEntry* e = *bucket_of(k); e; e = e->bucket_next)
        if (ScriptValue::raw_equal(e->key, k)) return e;
    return nullptr;
}

const ScriptValue& Map::lookup(const ScriptValue& key) const {
    MapEntry* e = find(key);
    return e ? e->value : default_value;
}

// Entries are re-linked in insertion order at the end of their new chains.
void Map::grow() {
    uint32_t count = table.bucket_count * 2 + 1;
    MapEntry** buckets = new_buckets(count);
    MapEntry** tails = new_buckets(count);
    for (MapEntry* e = table.first; e; e = e->order_next) {
        uint32_t b = map_key_hash(e->key) % count;
        e->bucket_next = nullptr;
        if (tails[b])
            tails[b]->bucket_next = e;
        else
            buckets[b] = e;
        tails[b] = e;
    }
    runtime_free(tails, count * sizeof(MapEntry*));
    runtime_free(table.buckets, table.bucket_count * sizeof(MapEntry*));
    table.buckets = buckets;
    table.bucket_count = count;
}

// An existing key keeps its place in the order. The load test is made in
// single precision, so the table grows exactly on the fifth, ninth,
// nineteenth... insertion.
void Map::insert(const ScriptValue& key, const ScriptValue& value) {
    ScriptValue k = normalised(key);
    for (MapEntry* e = *bucket_of(k); e; e = e->bucket_next) {
        if (ScriptValue::raw_equal(e->key, k)) {
            e->value = value;
            return;
        }
    }
    ++table.count;
    if (static_cast<float>(table.count) / static_cast<float>(table.bucket_count) > 0.8f) grow();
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
    for (uint32_t i = 0; i < table.bucket_count; ++i) table.buckets[i] = nullptr;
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
