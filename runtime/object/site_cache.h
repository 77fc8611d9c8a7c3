// Per-instruction member caches: what one property read or write, member
// call or `::` read found last, so that a loop's accesses skip the hashed
// lookup cache. Entries copy hashed-cache hits and carry their generation,
// so they are invalidated exactly as the hashed cache is.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"
#include "runtime/object/lookup_cache.h"

struct Code;

// Sets of two entries, so that a call site meeting two classes in turn
// keeps both; a power of two, as the set is cut from the instruction's
// address.
constexpr uint32_t SITE_CACHE_SETS = 512;

// The hot part of an entry, kept small so a loop's sites stay in the data
// cache; the counted references that keep its keys alive live apart.
struct SiteEntry {
  const uint16_t* pc = nullptr;
  const void* key = nullptr;  // the class (or `::` target) the member was found in
  uint64_t generation = 0;
  ScriptValue result;
};
struct SiteSet {
  SiteEntry way[2];
};
extern SiteSet site_cache[SITE_CACHE_SETS];

inline SiteSet& site_set(const uint16_t* pc) {
  return site_cache[(reinterpret_cast<uintptr_t>(pc) >> 1) & (SITE_CACHE_SETS - 1)];
}

// The member an entry holds for this instruction and key, or null. An
// address compared alone is safe: the entry keeps both the key's object and
// the instruction's unit alive until it is replaced or emptied.
[[gnu::always_inline]] inline const ScriptValue* site_hit(const SiteEntry& e, const uint16_t* pc, const void* key) {
  return e.pc == pc && e.key == key && e.generation == g_member_generation ? &e.result : nullptr;
}

// On a miss: the hashed cache's entry for `name` in `key` is stored in the
// set's first way (the first moving to the second) for this instruction, and
// its member returned; null when the hashed cache has none, when (with
// `public_only`) its member is not public, or when it is an accessor whose
// index lies past its record's variables. Never looks up, so no script code
// runs and nothing moves.
const ScriptValue* fill_site(SiteSet& set, const uint16_t* pc, ObjectHeader* key, const ScriptValue& name,
                             bool public_only, Code* unit);

// The member either way of the set holds for this instruction and key, or
// null.
[[gnu::always_inline]] inline const ScriptValue* site_find(const SiteSet& set, const uint16_t* pc, const void* key) {
  if (const ScriptValue* found = site_hit(set.way[0], pc, key)) return found;
  return site_hit(set.way[1], pc, key);
}

// Empties every entry, releasing what they hold.
void clear_site_caches();
