// Map: hash map from script values to script values, iterated and printed in
// insertion order. Keys are compared by identity after strings are interned,
// so equal texts are one key. Set is the same object with the Set class.
#pragma once
#include <cstdint>

#include "runtime/host_class.h"
#include "runtime/script_object.h"

extern HostClassRecord class_record_Map;
extern HostClassRecord class_record_Set;

struct MapIter;

struct MapEntry {
    ScriptValue key;
    ScriptValue value;
    MapEntry* bucket_next;
    MapEntry* order_next;
    MapEntry* order_prev;
};

struct MapTable {
    MapEntry** buckets = nullptr;
    MapEntry* first = nullptr;
    MapEntry* last = nullptr;
    uint32_t bucket_count = 0;
    uint32_t count = 0;
};

struct Map : ScriptObject {
    static constexpr uint32_t INITIAL_BUCKETS = 5;

    MapTable table;
    ScriptValue default_value = ScriptValue::undefined();
    // Iterators walking this map, so erasing the entry one stands on can move
    // it on instead of leaving it on freed memory.
    MapIter* live_iterators = nullptr;

    static const OpsTable ops;
    static const OpsTable set_ops;

    uint32_t size() const { return table.count; }
    bool is_set() const { return ObjectHeader::ops == &set_ops; }
    ScriptValue value() { return ScriptValue::from_object(this); }

    void insert(const ScriptValue& key, const ScriptValue& value);
    // The stored value, or the default value when the key is absent.
    const ScriptValue& lookup(const ScriptValue& key) const;
    // The entry of a key, or null.
    MapEntry* find(const ScriptValue& key) const;
    void erase(const ScriptValue& key);
    void clear();
    // Inserts every entry of `other` in its order; `other` may be this map.
    void append_map(const Map& other);
    // Same entries in the same order, the default value not copied.
    ScriptValue clone() const;

    void attach_iterator(MapIter* iterator);
    void detach_iterator(MapIter* iterator);

private:
    MapEntry** bucket_of(const ScriptValue& key) const;
    void grow();
    void unlink(MapEntry* entry);
    void move_iterators_off(const MapEntry* entry);
};

// The hash of a normalised key: its type folded with the payload's halves.
uint32_t map_key_hash(const ScriptValue& key);

// The Map (or Set) in a value, or null.
Map* map_of(const ScriptValue& value);

ScriptValue new_map();
ScriptValue new_set();
