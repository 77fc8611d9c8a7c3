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
    // The entry count whose insertion grows the table next (the load test
    // worked out once per bucket count), and the multiplier that takes a hash
    // modulo the bucket count without a division.
    uint32_t grow_at = 0;
    uint64_t modulo_magic = 0;

    void set_bucket_count(uint32_t n);
    uint32_t bucket_index(uint32_t hash) const {
        uint64_t low = modulo_magic * hash;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * bucket_count) >> 64);
    }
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
    // The entry of a key already normalised, or null.
    MapEntry* find_normalised(const ScriptValue& key) const;
    void grow();
    void unlink(MapEntry* entry);
    void move_iterators_off(const MapEntry* entry);
};

// The hash of a normalised key: its type folded with the payload's halves.
// The payload is 64 bits wide; folding its halves keeps pointer keys that
// differ only above bit 31 apart.
inline uint32_t map_key_hash(const ScriptValue& key) {
    auto folded = static_cast<uint32_t>(key.payload ^ (key.payload >> 32));
    return key.type() ^ (folded >> 3) ^ folded;
}

// The Map (or Set) in a value, or null. Inline: the machine asks on every
// index operation.
inline Map* map_of(const ScriptValue& value) {
    if (value.type() != TYPE_OBJECT) return nullptr;
    const OpsTable* ops = value.object()->ops;
    return ops == &Map::ops || ops == &Map::set_ops ? static_cast<Map*>(value.object()) : nullptr;
}

ScriptValue new_map();
ScriptValue new_set();
