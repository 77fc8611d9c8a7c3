#include "runtime/object/site_cache.h"

#include <utility>

#include "runtime/code/code.h"

SiteSet site_cache[SITE_CACHE_SETS];

namespace {
// What keeps an entry's keys from being freed and their addresses reused
// by another class or unit while the entry still names them.
struct SiteKeep {
  ScriptValue key, unit;
};
struct SiteKeepSet {
  SiteKeep way[2];
};
SiteKeepSet site_keep[SITE_CACHE_SETS];

// An accessor whose variable index lies within its class record's
// variables (an index from a compiled file may not), or any other member.
bool accessor_in_range(const ScriptValue& member) {
  if (member.type() != TYPE_FIELD_GETTER && member.type() != TYPE_FIELD_SETTER) return true;
  return (member.tag >> 8) < member.as_pointer<ClassRecord>()->instance_variable_count;
}
}  // namespace

// Copies only what the hashed cache holds, under its generation: a site
// entry then goes stale exactly when the hashed entry would. A member
// needing an accessibility check, or an accessor whose index needs checking
// on every access, stays with the general handlers.
const ScriptValue* fill_site(SiteSet& set, const uint16_t* pc, ObjectHeader* key, const ScriptValue& name,
                             bool public_only, Code* unit) {
  ScriptValue key_value = ScriptValue::from_object(key);
  const MemberEntryCache* hit = cached_value_hit(key_value, name);
  if (!hit || (public_only && hit->accessibility != 0) || !accessor_in_range(hit->result)) return nullptr;
  // The older entry gives way; moving the newer one along counts nothing.
  SiteKeepSet& keeps = site_keep[&set - site_cache];
  std::swap(set.way[0], set.way[1]);
  std::swap(keeps.way[0], keeps.way[1]);
  SiteEntry& e = set.way[0];
  SiteKeep& keep = keeps.way[0];
  keep.key = key_value;
  keep.unit = unit->value();
  e.pc = pc;
  e.key = key;
  e.generation = hit->generation;
  e.result = hit->result;
  return &e.result;
}

void clear_site_caches() {
  for (auto& s : site_cache) s = SiteSet{};
  for (auto& k : site_keep) k = SiteKeepSet{};
}
