#include "runtime/object/resolved_members.h"

#include <new>
#include <utility>

#include "runtime/core/memory.h"
#include "runtime/object/class.h"

namespace {
ResolvedMembers* live_tables = nullptr;

// Counted only when one more is to be kept: a lookup has just missed.
uint32_t misses_kept(const ResolvedMembers* t) {
  uint32_t misses = 0;
  if (t)
    for (uint32_t i = 0; i < t->count; ++i) misses += t->entries[i].accessibility < 0;
  return misses;
}

// Doubles the entries in place of a full table; a new table joins the live
// list.
MemberEntryCache* append_entry(Class* c) {
  ResolvedMembers* t = c->resolved;
  if (!t) {
    t = c->resolved = new (runtime_alloc(sizeof(ResolvedMembers))) ResolvedMembers{};
    t->next = live_tables;
    if (live_tables) live_tables->prev = t;
    live_tables = t;
  }
  if (t->count == t->capacity) {
    uint32_t capacity = t->capacity ? t->capacity * 2 : 4;
    auto* entries = static_cast<MemberEntryCache*>(runtime_alloc(capacity * sizeof(MemberEntryCache)));
    for (uint32_t i = 0; i < capacity; ++i) new (&entries[i]) MemberEntryCache{};
    for (uint32_t i = 0; i < t->count; ++i) entries[i] = std::move(t->entries[i]);
    for (uint32_t i = 0; i < t->capacity; ++i) t->entries[i].~MemberEntryCache();
    if (t->entries) runtime_free(t->entries, t->capacity * sizeof(MemberEntryCache));
    t->entries = entries;
    t->capacity = capacity;
  }
  return &t->entries[t->count++];
}

void empty_table(ResolvedMembers* t) {
  for (uint32_t i = 0; i < t->count; ++i) t->entries[i] = MemberEntryCache{};
  t->count = 0;
}
}  // namespace

// A name the class lacks answers as the lookup does, with the shared
// undefined value. Every change that could make it found (a member defined
// here, in a base or in Any; new bases) starts a new member generation, as
// for the members found. The lookup may run script code that looks up,
// grows or empties this very table, so the entry is found again after it.
const ScriptValue* resolved_lookup_and_keep(Class* c, const ScriptValue& name, int32_t* accessibility) {
  bool cacheable;
  const ScriptValue* found = uncached_lookup(c->value(), name, undefined_value, accessibility, &cacheable);
  if (!cacheable) return found;
  bool missing = *accessibility < 0;
  ScriptValue result = *found;
  MemberEntryCache* e = resolved_slot(c->resolved, name);
  if (!e) {
    if (missing && misses_kept(c->resolved) >= ResolvedMembers::MAX_MISSES) return found;
    e = append_entry(c);
  }
  e->generation = g_member_generation;
  e->accessibility = *accessibility;
  e->primary = name;
  e->result = result;
  return missing ? &undefined_value : &e->result;
}

void visit_resolved(const Class* c, int delta) {
  if (const ResolvedMembers* t = c->resolved)
    for (uint32_t i = 0; i < t->count; ++i) gc_visit_value(delta, t->entries[i].result);
}

void release_resolved(Class* c) {
  ResolvedMembers* t = c->resolved;
  if (!t) return;
  c->resolved = nullptr;
  if (t->prev)
    t->prev->next = t->next;
  else
    live_tables = t->next;
  if (t->next) t->next->prev = t->prev;
  for (uint32_t i = 0; i < t->capacity; ++i) t->entries[i].~MemberEntryCache();
  if (t->entries) runtime_free(t->entries, t->capacity * sizeof(MemberEntryCache));
  t->~ResolvedMembers();
  runtime_free(t, sizeof(ResolvedMembers));
}

void clear_resolved() {
  for (ResolvedMembers* t = live_tables; t; t = t->next) empty_table(t);
}
