// A class's resolved members: what a lookup of a name in the class found,
// kept for as long as the class lives (or the caches are emptied). Entries
// are never evicted, so a member looked up again costs the same however the
// class's and the name's addresses fall; sites meeting more than two classes
// refill from here.
#pragma once
#include <cstdint>

#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"

struct Class;

// Entries in the order their names were first looked up; the plain
// member cache's entry shape, stamped with the member generation. A name
// the class lacks is kept too (accessibility -1): the runtime asks classes
// for optional members (block_break, op_call...) on every use, and a full
// lookup that finds nothing walks every base. Such entries are bounded, as
// a script can ask for any number of names a class lacks.
struct ResolvedMembers {
  static constexpr uint32_t MAX_MISSES = 16;
  MemberEntryCache* entries = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  // The classes holding a table, so that emptying the caches reaches them.
  ResolvedMembers* prev = nullptr;
  ResolvedMembers* next = nullptr;
};

// The entry for an interned name in a table, current or stale, or null.
// Equal interned names are one pointer, so the payload alone tells them
// apart.
inline MemberEntryCache* resolved_slot(const ResolvedMembers* t, const ScriptValue& name) {
  if (!t) return nullptr;
  for (MemberEntryCache *e = t->entries, *end = e + t->count; e != end; ++e)
    if (e->primary.payload == name.payload) return e;
  return nullptr;
}
// The current entry for an interned name in the class (a member or a name
// it lacks), or null.
inline const MemberEntryCache* resolved_entry(const Class* c, const ScriptValue& name) {
  const MemberEntryCache* e = resolved_slot(c->resolved, name);
  return e && e->generation == g_member_generation ? e : nullptr;
}
// The current entry of a member the class has, or null.
inline const MemberEntryCache* resolved_hit(const Class* c, const ScriptValue& name) {
  const MemberEntryCache* e = resolved_entry(c, name);
  return e && e->accessibility >= 0 ? e : nullptr;
}

// What `cached_lookup` keeps for `name` in the object, without looking up:
// a class's names in its own table, anything else in the hashed cache.
inline const MemberEntryCache* kept_member(const ObjectHeader* object, const ScriptValue& name) {
  if (name.type() == TYPE_INTERNED_STRING && Class::is_class(object))
    return resolved_hit(static_cast<const Class*>(object), name);
  return cached_value_hit(ScriptValue::from_object(const_cast<ObjectHeader*>(object)), name);
}
// `cached_lookup` of an interned name in a class: the member's address (or
// undefined's) and its accessibility (-1 when missing), looked up and kept
// when not current. Kept answers inline: operators and the block protocol
// ask for the same few names on every use.
const ScriptValue* resolved_lookup_and_keep(Class* c, const ScriptValue& name, int32_t* accessibility);
inline const ScriptValue* resolved_lookup(Class* c, const ScriptValue& name, int32_t* accessibility) {
  const MemberEntryCache* e = resolved_entry(c, name);
  if (!e) return resolved_lookup_and_keep(c, name, accessibility);
  *accessibility = e->accessibility;
  return e->accessibility < 0 ? &undefined_value : &e->result;
}
void visit_resolved(const Class* c, int delta);
// Frees the class's table, releasing what it holds.
void release_resolved(Class* c);
// Empties every class's table.
void clear_resolved();
