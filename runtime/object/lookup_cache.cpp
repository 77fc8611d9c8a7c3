/*
 * Answers member lookups on a value's class through three direct-mapped caches: one keyed by class
 * and name, one keyed by class, name and secondary key, and one for inheritance tests between two
 * classes. Entries are checked against global generation counters, so bumping a counter voids
 * every entry at once without touching them; member entries follow g_member_generation,
 * inheritance entries g_is_generation. A miss runs the object's own find_member through
 * uncached_lookup, and refills the slot only when that lookup allows it and found a member. Keys a
 * class keeps itself go to resolved_lookup instead.
 */
#include "runtime/object/lookup_cache.h"

#include "runtime/code/code_records.h"
#include "runtime/object/class.h"
#include "runtime/object/member_table.h"
#include "runtime/object/resolved_members.h"
#include "runtime/object/site_cache.h"

// Both start at 1 and only grow, so a default entry (generation 0) can never count as a hit.
uint64_t g_member_generation = 1;
uint64_t g_is_generation = 1;
MemberEntryCache member_cache[LOOKUP_CACHE_SIZE];
MemberEntryCache secondary_cache[LOOKUP_CACHE_SIZE];

namespace {
struct InheritanceEntry {
  uint64_t generation = 0;
  ScriptValue a, b;  // counted, so a freed class's address cannot alias
  uint8_t result = 0;
};

InheritanceEntry inheritance_cache[LOOKUP_CACHE_SIZE];

// The secondary key's payload enters the mix through `s`; the plain cache passes 0.
uint32_t member_slot(const ScriptValue& c, const ScriptValue& k, uint64_t s) {
  return ::member_slot(c.payload, c.type(), k.payload, s);
}

}  // namespace

const ScriptValue* uncached_lookup(const ScriptValue& class_value, const ScriptValue& primary,
                                   const ScriptValue& secondary, int32_t* accessibility, bool* cacheable) {
  *cacheable = false;
  // A value that is not an object has no member table: it is reported missing and not cacheable.
  if (class_value.type() != TYPE_OBJECT) {
    *accessibility = -1;
    return &undefined_value;
  }
  ObjectHeader* o = class_value.object();
  uint32_t access = 0;
  bool no_cache = false;
  const ScriptValue* found = o->ops->find_member(o, primary, secondary, true, &access, &no_cache);
  *cacheable = !no_cache;
  *accessibility = found == &undefined_value ? -1 : int32_t(access & MEMBER_ACCESS_MASK);
  return found;
}

void bump_member_generation() { ++g_member_generation; }
void bump_all_generations() {
  ++g_member_generation;
  ++g_is_generation;
}

void clear_lookup_caches() {
  // Assigning a default entry releases the counted copies it held; the bump at the end also voids
  // any KeptMember that sites copied from these caches.
  for (auto& e : member_cache) e = MemberEntryCache{};
  for (auto& e : secondary_cache) e = MemberEntryCache{};
  for (auto& e : inheritance_cache) e = InheritanceEntry{};
  clear_site_caches();
  clear_resolved();
  bump_all_generations();
}

bool accessor_in_range(const ScriptValue& member) {
  if (member.type() != TYPE_FIELD_GETTER && member.type() != TYPE_FIELD_SETTER) return true;
  // The variable index sits in the tag's bits above the low byte; an index of 3 is in range only
  // when the record has 4 or more instance variables.
  return (member.tag >> 8) < member.as_pointer<ClassRecord>()->instance_variable_count;
}

namespace {
// A hit needs the generation and every key identical; a miss refills the
// entry with a member found, when its lookup lets it be kept. A name found
// missing is not kept here: only a class's own table keeps those.
const ScriptValue* lookup_through(MemberEntryCache& e, const ScriptValue& class_value, const ScriptValue& primary,
                                  const ScriptValue& secondary, int32_t* accessibility) {
  if (e.generation == g_member_generation && ScriptValue::raw_equal(e.klass, class_value) &&
      ScriptValue::raw_equal(e.primary, primary) && ScriptValue::raw_equal(e.secondary, secondary)) {
    *accessibility = e.accessibility;
    return &e.result;
  }
  bool cacheable;
  const ScriptValue* found = uncached_lookup(class_value, primary, secondary, accessibility, &cacheable);
  // A missing name (-1) or a forbidden answer returns straight from the lookup and leaves the
  // slot's previous occupant in place.
  if (!cacheable || *accessibility < 0) return found;
  e.generation = g_member_generation;
  e.klass = class_value;
  e.primary = primary;
  e.secondary = secondary;
  e.keep(*accessibility, *found);
  return &e.result;
}
}  // namespace

// A class's names go to its own table, which never evicts; other keys and
// other values' members share the hashed cache.
const ScriptValue* cached_lookup(const ScriptValue& class_value, const ScriptValue& key, int32_t* accessibility) {
  // When the value has no Class, the key falls through to the hashed cache.
  if (kept_by_class(key))
    if (Class* c = Class::of(class_value)) return resolved_lookup(c, key, accessibility);
  return lookup_through(member_cache[member_slot(class_value, key, 0)], class_value, key, undefined_value,
                        accessibility);
}

const ScriptValue* cached_lookup2(const ScriptValue& class_value, const ScriptValue& primary,
                                  const ScriptValue& secondary, int32_t* accessibility) {
  // An undefined secondary is the same key as none, so it shares the plain cache and the class
  // tables.
  if (secondary.tag == TYPE_UNDEFINED) return cached_lookup(class_value, primary, accessibility);
  return lookup_through(secondary_cache[member_slot(class_value, primary, secondary.payload)], class_value, primary,
                        secondary, accessibility);
}

bool cached_inherits(Class* a, Class* b) {
  auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  // The two addresses are shifted differently, so (a, b) and (b, a) need not share a slot.
  InheritanceEntry& e = inheritance_cache[((pb >> 2) ^ (pa >> 3)) % LOOKUP_CACHE_SIZE];
  if (e.generation == g_is_generation && e.a.object() == a && e.b.object() == b) return e.result;
  e.generation = g_is_generation;
  // Overwriting drops the references to the previous pair.
  e.a = a->value();
  e.b = b->value();
  e.result = a->inherits_from(b);
  return e.result;
}
