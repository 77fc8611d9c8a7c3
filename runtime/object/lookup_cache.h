// The three direct-mapped member lookup caches and the generations that
// validate their entries wholesale.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

struct Class;

constexpr uint32_t LOOKUP_CACHE_SIZE = 127;

extern uint64_t g_member_generation;
extern uint64_t g_is_generation;

void bump_member_generation();
void bump_all_generations();
// Empties the caches (releasing their values) and bumps both generations.
void clear_lookup_caches();

// An accessor whose variable index lies within its class record's
// variables (an index from a compiled file may not), or any other member.
bool accessor_in_range(const ScriptValue& member);

// What a lookup kept: its answer, valid while its generation is current.
// Sites copy it from whichever cache kept it.
struct KeptMember {
  uint64_t generation = 0;
  int32_t accessibility = 0;
  // Public, and within its record if an accessor: a site may hand it to
  // the hot handlers without a check. Records never change once loaded, so
  // this is decided once, as the answer is kept.
  bool public_in_range = false;
  ScriptValue result;

  void keep(int32_t access, const ScriptValue& member) {
    accessibility = access;
    result = member;
    public_in_range = access == 0 && accessor_in_range(member);
  }
};

// One entry shape for both hashed caches; the plain cache's entries keep an
// undefined secondary key. Entries hold counted copies; they live as long as
// the process, and are emptied by every full collection.
struct MemberEntryCache : KeptMember {
  ScriptValue klass, primary, secondary;
};
extern MemberEntryCache member_cache[LOOKUP_CACHE_SIZE];
extern MemberEntryCache secondary_cache[LOOKUP_CACHE_SIZE];

// The slot mixes the raw payloads: a hit needs them identical anyway, and
// the class's address is in the mix already, so an interned name's index
// (a hash-table search of its text) would buy no steadier placement.
inline uint32_t member_slot(uint64_t class_payload, uint32_t class_type, uint64_t key_payload, uint64_t s) {
  uint64_t cp = class_payload, kp = key_payload;
  return uint32_t(((cp >> 3) ^ (kp >> 24) ^ s ^ class_type ^ cp ^ kp) % LOOKUP_CACHE_SIZE);
}

// Cached member lookups on any value's class: the address of the member (or
// of undefined) and its accessibility (-1 when missing).
// The returned address points into the cache: copy the value before the next
// lookup.
const ScriptValue* cached_lookup(const ScriptValue& class_value, const ScriptValue& key, int32_t* accessibility);

// The plain cache's entry for `key` in a value as `cached_lookup` keys it
// (a `::` read, a name through a unit's bases; a class's names are kept
// apart, see resolved_members.h) when it holds one, else null; never looks
// up or fills, so it runs no script code and moves nothing.
inline const KeptMember* cached_value_hit(const ScriptValue& class_value, const ScriptValue& key) {
  const MemberEntryCache& e = member_cache[member_slot(class_value.payload, class_value.type(), key.payload, 0)];
  if (e.generation == g_member_generation && ScriptValue::raw_equal(e.klass, class_value) &&
      ScriptValue::raw_equal(e.primary, key))
    return &e;
  return nullptr;
}
// The same for a key with a secondary key (`cached_lookup2`).
inline const KeptMember* cached_value_hit2(const ScriptValue& class_value, const ScriptValue& key,
                                           const ScriptValue& secondary) {
  const MemberEntryCache& e =
      secondary_cache[member_slot(class_value.payload, class_value.type(), key.payload, secondary.payload)];
  if (e.generation == g_member_generation && ScriptValue::raw_equal(e.klass, class_value) &&
      ScriptValue::raw_equal(e.primary, key) && ScriptValue::raw_equal(e.secondary, secondary))
    return &e;
  return nullptr;
}
// The full lookup, caching nothing; `*cacheable` says whether its answer,
// a member found or a name found missing, may be kept: a class-like object
// with a lookup of its own (lib loading modules, a scope) may forbid either.
const ScriptValue* uncached_lookup(const ScriptValue& class_value, const ScriptValue& primary,
                                   const ScriptValue& secondary, int32_t* accessibility, bool* cacheable);
const ScriptValue* cached_lookup2(const ScriptValue& class_value, const ScriptValue& primary,
                                  const ScriptValue& secondary, int32_t* accessibility);
bool cached_inherits(Class* a, Class* b);
