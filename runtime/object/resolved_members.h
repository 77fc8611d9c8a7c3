// A class's resolved members: what a lookup of a name in the class found,
// kept for as long as the class lives (or the caches are emptied). Entries
// are never evicted, so a member looked up again costs the same however the
// class's and the name's addresses fall; sites meeting more than two classes
// read from here.
#pragma once
#include <cstdint>

#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/text/string_value.h"

struct Class;

// One name's answer. Names are small or interned strings, never counted, so
// the entry keeps the name's bits only.
struct ResolvedEntry : KeptMember {
  ScriptValue name;  // TYPE_NULL in a free slot
};

// An open-addressed hash table of entries, keyed by the name's bits: a kept
// member is found in the same few steps however many the class keeps. A
// name the class lacks is kept too (accessibility -1): the runtime asks
// classes for optional members (block_break, op_call...) on every use, and
// a full lookup that finds nothing walks every base. Such entries are
// bounded, as a script can ask for any number of names a class lacks.
struct ResolvedMembers {
  static constexpr uint32_t MAX_MISSES = 16;
  // A class gets its table at this many lookups by name: one made and used
  // a few times (a class made in a loop) never pays for one.
  static constexpr uint8_t LOOKUPS_BEFORE_TABLE = 8;
  ResolvedEntry* slots = nullptr;
  uint32_t shift = 0;  // 32 - log2 of the slot count
  uint32_t mask = 0;   // the slot count less one, kept as probes step by it
  uint32_t count = 0;
  uint32_t misses = 0;
  // The classes holding a table, so that emptying the caches reaches them.
  ResolvedMembers* prev = nullptr;
  ResolvedMembers* next = nullptr;
};

// Names a class keeps in its table: identifiers, inline (up to three bytes)
// or interned alike, so that a name costs the same whatever its length.
inline bool kept_by_class(const ScriptValue& name) { return is_identifier_form(name); }

// The name's first slot: the top bits of a 32-bit product, which every bit
// of the name's low word reaches (interned texts differ there, packed in
// blocks; inline names are their bytes). A 32-bit multiplier is an operand
// of the multiply itself.
inline uint32_t resolved_first_slot(const ResolvedMembers* t, const ScriptValue& name) {
  return (uint32_t(name.payload) * 0x9E3779B1u) >> t->shift;
}

// The slot holding a name, current or stale, or the free slot where it
// would go. The table always has a free slot. Equal names have equal tags
// (type and length) and payloads; the payload is tried first, as it tells
// names apart almost always.
inline ResolvedEntry* resolved_place(const ResolvedMembers* t, const ScriptValue& name) {
  for (size_t i = resolved_first_slot(t, name);; i = (i + 1) & t->mask) {
    ResolvedEntry* e = &t->slots[i];
    if (e->name.payload == name.payload && e->name.tag == name.tag) return e;
    if (e->name.tag == TYPE_NULL) return e;
  }
}
// The current entry for a name in the class (a member or a name it lacks),
// or null.
inline const ResolvedEntry* resolved_entry(const Class* c, const ScriptValue& name) {
  const ResolvedMembers* t = c->resolved;
  if (!t) return nullptr;
  const ResolvedEntry* e = resolved_place(t, name);
  return e->generation == g_member_generation ? e : nullptr;  // a free slot's is 0
}
// The current entry of a member the class has, or null.
inline const ResolvedEntry* resolved_hit(const Class* c, const ScriptValue& name) {
  const ResolvedEntry* e = resolved_entry(c, name);
  return e && e->accessibility >= 0 ? e : nullptr;
}

// What `cached_lookup` keeps for `name` in the object, without looking up:
// a class's names in its own table, anything else in the hashed cache.
inline const KeptMember* kept_member(const ObjectHeader* object, const ScriptValue& name) {
  if (kept_by_class(name) && Class::is_class(object)) return resolved_hit(static_cast<const Class*>(object), name);
  return cached_value_hit(ScriptValue::from_object(const_cast<ObjectHeader*>(object)), name);
}
// `cached_lookup` of a name in a class: the member's address (or
// undefined's) and its accessibility (-1 when missing), looked up and kept
// when not current. Kept answers inline: operators and the block protocol
// ask for the same few names on every use.
const ScriptValue* resolved_lookup_and_keep(Class* c, const ScriptValue& name, int32_t* accessibility);
inline const ScriptValue* resolved_lookup(Class* c, const ScriptValue& name, int32_t* accessibility) {
  const ResolvedEntry* e = resolved_entry(c, name);
  if (!e) return resolved_lookup_and_keep(c, name, accessibility);
  *accessibility = e->accessibility;
  return e->accessibility < 0 ? &undefined_value : &e->result;
}
void visit_resolved(const Class* c, int delta);
// Frees the class's table, releasing what it holds.
void release_resolved(Class* c);
// Empties every class's table.
void clear_resolved();
