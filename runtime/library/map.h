// Map: hash map from script values to script values, iterated and printed in
// insertion order. Keys are compared by identity after strings are interned,
// so equal texts are one key. Set is the same object with the Set class.
//
// The entries lie in one array in insertion order; the buckets hold entry
// positions and chain through the entries. Erasing leaves a hole that later
// growth squeezes out, so positions change only then (iterators are moved
// along with their entries).
#pragma once
#include <cstdint>

#include "runtime/core/host_class.h"
#include "runtime/core/script_object.h"

extern HostClassRecord class_record_Map;
extern HostClassRecord class_record_Set;

struct MapIter;

// The table's bookkeeping lives in the reserved words of the two values,
// which no operation of ScriptValue reads or writes: the key's holds the
// next entry of the bucket's chain (position + 1; 0 ends it), the value's
// marks an erased entry.
struct MapEntry {
  ScriptValue key;
  ScriptValue value;

  uint32_t& chain_next() { return key.reserved; }
  uint32_t chain_next() const { return key.reserved; }
  bool erased() const { return value.reserved != 0; }
  void mark_erased() { value.reserved = 1; }
};
static_assert(sizeof(MapEntry) == 32);

struct MapTable {
  MapEntry* entries = nullptr;
  // Per bucket, the position + 1 of its chain's first entry; 0: empty.
  uint32_t* buckets = nullptr;
  uint32_t entry_capacity = 0;
  // Positions in use, erased ones included; the last one is never erased.
  uint32_t entry_end = 0;
  // The first entry not erased, or entry_end.
  uint32_t first_live = 0;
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
  // The first entry at or after `position` that is not erased, or entry_end.
  uint32_t live_from(uint32_t position) const {
    while (position < entry_end && entries[position].erased()) ++position;
    return position;
  }
};

// The hash of a normalised key: its type folded with the payload's halves.
// The payload is 64 bits wide; folding its halves keeps pointer keys that
// differ only above bit 31 apart.
inline uint32_t map_key_hash(const ScriptValue& key) {
  auto folded = static_cast<uint32_t>(key.payload ^ (key.payload >> 32));
  return key.type() ^ (folded >> 3) ^ folded;
}

struct Map : ScriptObject {
  static constexpr uint32_t INITIAL_BUCKETS = 5;
  static constexpr uint32_t INITIAL_ENTRIES = 4;

  MapTable table;
  ScriptValue default_value = ScriptValue::undefined();
  // Iterators walking this map, so erasing the entry one stands on can move
  // it on, and squeezing out holes can move it with its entry.
  MapIter* live_iterators = nullptr;

  static const OpsTable ops;
  static const OpsTable set_ops;

  uint32_t size() const { return table.count; }
  bool is_set() const { return ObjectHeader::ops == &set_ops; }
  ScriptValue value() { return ScriptValue::from_object(this); }

  void insert(const ScriptValue& key, const ScriptValue& value);
  // The stored value, or the default value when the key is absent.
  const ScriptValue& lookup(const ScriptValue& key) const {
    const MapEntry* e = find(key);
    return e ? e->value : default_value;
  }
  // The entry of a key, or null; valid until the map next changes.
  MapEntry* find(const ScriptValue& key) const {
    if (needs_interning(key)) return find_interned(key);
    return find_normalised(key);
  }
  void erase(const ScriptValue& key);
  void clear();
  // Every entry released and the table freed: the map is going away.
  void release_storage();
  // Inserts every entry of `other` in its order; `other` may be this map.
  void append_map(const Map& other);
  // Same entries in the same order, the default value not copied.
  ScriptValue clone() const;

  // Entry positions in order: live_from(0) first, then next_live(p), until
  // table.entry_end.
  uint32_t next_live(uint32_t position) const { return table.live_from(position + 1); }
  MapEntry& entry(uint32_t position) const { return table.entries[position]; }

  void attach_iterator(MapIter* iterator);
  void detach_iterator(MapIter* iterator);

 private:
  void drop_entries();
  // Heap and literal strings become their interned copy so that equal
  // texts are one key; every other value is its own key.
  static bool needs_interning(const ScriptValue& key) {
    uint32_t type = key.type();
    return type == TYPE_HEAP_STRING || type == TYPE_LITERAL_STRING;
  }
  MapEntry* find_interned(const ScriptValue& key) const;
  // The entry of a key already normalised, or null.
  MapEntry* find_normalised(const ScriptValue& key) const {
    for (uint32_t link = table.buckets[table.bucket_index(map_key_hash(key))]; link;) {
      MapEntry* e = &table.entries[link - 1];
      if (ScriptValue::raw_equal(e->key, key)) return e;
      link = e->chain_next();
    }
    return nullptr;
  }
  void insert_normalised(const ScriptValue& key, const ScriptValue& value);
  void append_entry(const ScriptValue& key, const ScriptValue& value);
  void make_room();
  void squeeze_out_erased();
  void grow_buckets();
  void rebuild_chains();
  void move_iterators_off(uint32_t position);
};

// The Map (or Set) in a value, or null. Inline: the machine asks on every
// index operation.
inline Map* map_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT) return nullptr;
  const OpsTable* ops = value.object()->ops;
  return ops == &Map::ops || ops == &Map::set_ops ? static_cast<Map*>(value.object()) : nullptr;
}

ScriptValue new_map();
ScriptValue new_set();
