#include "runtime/object/resolved_members.h"

#include <new>
#include <utility>
#include <vector>

#include "runtime/core/memory.h"
#include "runtime/object/class.h"

namespace {
ResolvedMembers* live_tables = nullptr;

constexpr uint32_t FIRST_SLOTS_LOG2 = 3;

uint32_t slot_count(const ResolvedMembers* t) { return uint32_t(1) << (32 - t->shift); }

ResolvedEntry* new_slots(uint32_t n) {
  auto* slots = static_cast<ResolvedEntry*>(runtime_alloc(n * sizeof(ResolvedEntry)));
  for (uint32_t i = 0; i < n; ++i) new (&slots[i]) ResolvedEntry{};
  return slots;
}

void free_slots(ResolvedEntry* slots, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) slots[i].~ResolvedEntry();
  runtime_free(slots, n * sizeof(ResolvedEntry));
}

// A new table joins the live list.
ResolvedMembers* new_table(Class* c) {
  auto* t = new (runtime_alloc(sizeof(ResolvedMembers))) ResolvedMembers{};
  t->shift = 32 - FIRST_SLOTS_LOG2;
  t->mask = slot_count(t) - 1;
  t->slots = new_slots(slot_count(t));
  t->next = live_tables;
  if (live_tables) live_tables->prev = t;
  live_tables = t;
  c->resolved = t;
  return t;
}

// Doubles the slots and places every entry again. Stale entries move too:
// they keep their names' places until looked up again.
void grow(ResolvedMembers* t) {
  uint32_t old_count = slot_count(t);
  ResolvedEntry* old = t->slots;
  t->shift -= 1;
  t->mask = slot_count(t) - 1;
  t->slots = new_slots(slot_count(t));
  for (uint32_t i = 0; i < old_count; ++i)
    if (old[i].name.tag != TYPE_NULL) *resolved_place(t, old[i].name) = std::move(old[i]);
  free_slots(old, old_count);
}

// The slot for a name about to be kept, made when the name has none: null
// when it would be one more name the class lacks than the table keeps. At
// most half the slots are used, so a search mostly ends at its first slot
// (sites meeting many classes search on every access).
ResolvedEntry* slot_to_keep(Class* c, const ScriptValue& name, bool missing) {
  ResolvedMembers* t = c->resolved;
  ResolvedEntry* e = resolved_place(t, name);
  if (e->name.tag != TYPE_NULL) {
    t->misses += int(missing) - int(e->accessibility < 0);
    return e;
  }
  if (missing && t->misses >= ResolvedMembers::MAX_MISSES) return nullptr;
  if (2 * (t->count + 1) > slot_count(t)) {
    grow(t);
    e = resolved_place(t, name);
  }
  e->name = name;
  e->accessibility = 0;
  ++t->count;
  t->misses += missing;
  return e;
}

// The values are moved out first and released after the walk: a release
// may free a class, and with it a table of the list being walked.
void empty_table(ResolvedMembers* t, std::vector<ScriptValue>& dropped) {
  for (uint32_t i = 0, n = slot_count(t); i < n; ++i) {
    ResolvedEntry& e = t->slots[i];
    if (e.name.tag == TYPE_NULL) continue;
    dropped.push_back(std::move(e.result));
    e = ResolvedEntry{};
  }
  t->count = 0;
  t->misses = 0;
}
}  // namespace

// A name the class lacks answers as the lookup does, with the shared
// undefined value. Every change that could make it found (a member defined
// here, in a base or in Any; new bases) starts a new member generation, as
// for the members found. Either answer is kept only when the lookup allows
// it: lib reports a name it could not load as not to be kept, so a module
// written later, or one that gave undefined, is tried again. A class without
// a table gets one only after a few lookups. The lookup may run script code
// that looks up, grows or empties this very table, so the entry is found
// again after it.
const ScriptValue* resolved_lookup_and_keep(Class* c, const ScriptValue& name, int32_t* accessibility) {
  bool cacheable;
  const ScriptValue* found = uncached_lookup(c->value(), name, undefined_value, accessibility, &cacheable);
  if (!cacheable) return found;
  if (!c->resolved) {
    if (++c->lookups_untabled < ResolvedMembers::LOOKUPS_BEFORE_TABLE) return found;
    new_table(c);
  }
  bool missing = *accessibility < 0;
  ScriptValue result = *found;
  ResolvedEntry* e = slot_to_keep(c, name, missing);
  if (!e) return found;
  e->generation = g_member_generation;
  e->keep(*accessibility, result);
  return missing ? &undefined_value : &e->result;
}

void visit_resolved(const Class* c, int delta) {
  if (const ResolvedMembers* t = c->resolved)
    for (uint32_t i = 0, n = slot_count(t); i < n; ++i) gc_visit_value(delta, t->slots[i].result);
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
  free_slots(t->slots, slot_count(t));
  t->~ResolvedMembers();
  runtime_free(t, sizeof(ResolvedMembers));
}

void clear_resolved() {
  std::vector<ScriptValue> dropped;
  for (ResolvedMembers* t = live_tables; t; t = t->next) empty_table(t, dropped);
}
