#include "runtime/object/site_cache.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "runtime/code/code_records.h"
#include "runtime/code/opcodes.h"
#include "runtime/core/memory.h"
#include "runtime/object/resolved_members.h"

namespace {
SiteTable* live_tables = nullptr;
uint32_t live_places = 0;  // SitePlaces of all tables

// The instructions whose hot handlers read a site: each looks a name fixed
// by the instruction up in one class or object.
constexpr bool has_site(uint8_t op) {
  return op == OP_GET_PROPERTY || op == OP_SET_PROPERTY || op == OP_CALL_METHOD || op == OP_CALL_METHOD_EXT ||
         op == OP_GET_MEMBER || op == OP_GET_FILE_VAR_BY_NAME;
}
static_assert(opcode_words[OP_GET_PROPERTY] >= 2 && opcode_words[OP_SET_PROPERTY] >= 2 &&
                  opcode_words[OP_CALL_METHOD] >= 2 && opcode_words[OP_CALL_METHOD_EXT] >= 2 &&
                  opcode_words[OP_GET_MEMBER] >= 2 && opcode_words[OP_GET_FILE_VAR_BY_NAME] >= 2,
              "a site's instruction must fill its pair of words");
}  // namespace

// The words are walked as the machine reads them, one instruction after the
// other; a word that is no opcode ends the walk (a verified or compiled unit
// has none), and the map then still covers every word, with no site past
// it. Instructions past the numbers a map entry holds keep no site either
// and take the general handlers, which are right if slower. A unit with no
// member instruction needs no table: `at` is never asked there.
void SiteTable::build(const uint16_t* words, uint32_t count) {
  release();
  uint32_t sites = 0;
  bool cut = false;
  for (uint32_t at = 0; at < count; at += opcode_words[words[at] & 0xFF]) {
    uint8_t op = words[at] & 0xFF;
    cut = op >= OPCODE_COUNT;
    if (cut) break;
    if (has_site(op)) ++sites;
  }
  if (sites == 0 && !cut) return;
  sites = std::min<uint32_t>(sites, std::numeric_limits<uint16_t>::max());
  // Pair p holds the words at byte addresses 4p to 4p + 3 from the words'
  // start rounded down to four bytes, so a lookup needs no start at all.
  auto start = reinterpret_cast<uintptr_t>(words);
  pairs_ = uint32_t(((start & 3) + 2 * uintptr_t(count)) >> 2) + 1;
  index_ = static_cast<uint16_t*>(runtime_alloc(sizeof(uint16_t) * pairs_));
  std::fill(index_, index_ + pairs_, uint16_t(0));
  count_ = 2 * (sites + 1);  // site 0 is the empty one of instructions without a site
  entries_ = static_cast<SiteEntry*>(runtime_alloc(sizeof(SiteEntry) * count_));
  keys_ = static_cast<ScriptValue*>(runtime_alloc(sizeof(ScriptValue) * count_));
  for (uint32_t i = 0; i < count_; ++i) {
    new (&entries_[i]) SiteEntry();
    new (&keys_[i]) ScriptValue();
  }
  map_base_ = reinterpret_cast<uintptr_t>(index_) - ((start >> 1) & ~uintptr_t(1));
  entry_base_ = reinterpret_cast<uintptr_t>(entries_);
  uint32_t number = 0;
  for (uint32_t at = 0; at < count && number < sites; at += opcode_words[words[at] & 0xFF]) {
    uint8_t op = words[at] & 0xFF;
    if (op >= OPCODE_COUNT) break;
    if (has_site(op)) index_[((start & 3) + 2 * uintptr_t(at)) >> 2] = uint16_t(++number);
  }
  link();
}

template <typename Visit>
void SiteTable::for_each_places(Visit visit) const {
  for (uint32_t i = 0; i < count_; i += 2)
    if (SitePlaces* places = site_places(&entries_[i])) visit(places);
}

void SiteTable::visit(int delta) const {
  for (uint32_t i = 0; i < count_; ++i) {
    gc_visit_value(delta, keys_[i]);
    gc_visit_value(delta, entries_[i].result);
  }
  for_each_places([delta](SitePlaces* places) {
    for (uint32_t i = 0; i < SitePlaces::COUNT; ++i) {
      gc_visit_value(delta, places->keys[i]);
      gc_visit_value(delta, places->entries[i].result);
    }
  });
}

// The values are moved out first and released after the walk: a release
// may free a unit (a class whose only holder was an entry may hold its
// unit), and with it a table of the list being walked. A site keeps its
// places, emptied.
void SiteTable::clear_all() {
  std::vector<ScriptValue> dropped;
  auto drop = [&dropped](SiteEntry& e, ScriptValue& key) {
    if (e.generation == 0) return;
    dropped.push_back(std::move(key));
    dropped.push_back(std::move(e.result));
    e.key = nullptr;
    e.generation = 0;
  };
  for (SiteTable* t = live_tables; t; t = t->next_) {
    for (uint32_t i = 0; i < t->count_; ++i)
      if (t->entries_[i].generation != SITE_SPILLED) drop(t->entries_[i], t->keys_[i]);
    t->for_each_places([&drop](SitePlaces* places) {
      for (uint32_t i = 0; i < SitePlaces::COUNT; ++i) drop(places->entries[i], places->keys[i]);
    });
  }
}

void SiteTable::release() {
  if (!index_) return;
  unlink();
  for_each_places([](SitePlaces* places) {
    places->~SitePlaces();
    runtime_free(places, sizeof(SitePlaces));
    --live_places;
  });
  for (uint32_t i = 0; i < count_; ++i) {
    entries_[i].~SiteEntry();
    keys_[i].~ScriptValue();
  }
  runtime_free(entries_, sizeof(SiteEntry) * count_);
  runtime_free(keys_, sizeof(ScriptValue) * count_);
  runtime_free(index_, sizeof(uint16_t) * pairs_);
  index_ = nullptr;
  entries_ = nullptr;
  keys_ = nullptr;
  pairs_ = count_ = 0;
  map_base_ = entry_base_ = 0;
}

bool SiteTable::store(SiteEntry& e, ObjectHeader* key, uint64_t generation, const ScriptValue& result) {
  // The older entry gives way; moving the newer one along counts nothing.
  std::ptrdiff_t i = &e - entries_;
  if (i < 2) return false;  // the empty site stays empty
  if (site_places(&e)) {
    // The second entry holds the places: the first alone takes the member.
    keys_[i] = ScriptValue::from_object(key);
    e.key = key;
    e.generation = generation;
    e.result = result;
    return true;
  }
  std::swap(entries_[i], entries_[i + 1]);
  std::swap(keys_[i], keys_[i + 1]);
  keys_[i] = ScriptValue::from_object(key);
  e.key = key;
  e.generation = generation;
  e.result = result;
  return true;
}

// The second entry carries the same key and generation, so that emptying
// the tables drops the secondary key too; its key's reference is the
// first's.
bool SiteTable::store_keyed(SiteEntry& e, ObjectHeader* key, uint64_t generation, const ScriptValue& result,
                            const ScriptValue& secondary) {
  std::ptrdiff_t i = &e - entries_;
  if (i < 2 || site_places(&e)) return false;
  keys_[i] = ScriptValue::from_object(key);
  keys_[i + 1].reset();
  e.key = key;
  e.generation = generation;
  e.result = result;
  SiteEntry& second = entries_[i + 1];
  second.key = key;
  second.generation = generation;
  second.result = secondary;
  return true;
}

// What the second entry held is released once the site is whole again.
bool SiteTable::spill(SiteEntry& e) {
  std::ptrdiff_t i = &e - entries_;
  if (i < 2 || live_places >= SitePlaces::MAX_LIVE) return false;
  auto* places = new (runtime_alloc(sizeof(SitePlaces))) SitePlaces();
  ++live_places;
  ScriptValue old_key = std::move(keys_[i + 1]);
  SiteEntry& second = entries_[i + 1];
  ScriptValue old_result = std::move(second.result);
  second.key = places;
  second.generation = SITE_SPILLED;
  return true;
}

// The entry is whole before the old key goes: its release may run no
// script code but may free classes, and with them members.
const ScriptValue* SiteTable::store_in_place(SiteEntry& e, ObjectHeader* key, uint16_t serial, uint64_t generation,
                                             const ScriptValue& result) {
  SitePlaces* places = site_places(&e);
  uint32_t at = SitePlaces::place_of(serial);
  SiteEntry& place = places->entries[at];
  place.key = key;
  place.generation = generation;
  place.result = result;
  places->keys[at] = ScriptValue::from_object(key);
  return &place.result;
}

void SiteTable::link() {
  next_ = live_tables;
  if (next_) next_->prev_ = this;
  prev_ = nullptr;
  live_tables = this;
}

void SiteTable::unlink() {
  if (prev_)
    prev_->next_ = next_;
  else
    live_tables = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
}

namespace {
// An entry in use holds a key; the generation of an empty one is 0, which
// no current generation ever is.
bool site_current(const SiteEntry& e) { return e.generation == g_member_generation; }

// A kept answer a site may hand to the hot handlers: a member needing an
// accessibility check, or an accessor whose index needs checking on every
// access, stays with the general handlers.
[[gnu::always_inline]] inline bool usable_in_site(const KeptMember* hit, bool public_only) {
  return hit && (public_only ? hit->public_in_range : accessor_in_range(hit->result));
}

// Copies only what a lookup kept, under its generation: a site entry then
// goes stale exactly when the kept answer would.
[[gnu::always_inline]] inline const ScriptValue* keep_in_site(SiteTable& table, SiteEntry& e, ObjectHeader* key,
                                                              const KeptMember* hit, bool public_only) {
  if (!usable_in_site(hit, public_only)) return nullptr;
  // Both entries current for other keys: a site meeting more than two
  // classes answers from the lookup's own keeping, as storing would push out
  // a class the site meets again next.
  if (site_current(e) && site_current((&e)[1])) return &hit->result;
  return table.store(e, key, hit->generation, hit->result) ? &e.result : &hit->result;
}

// What a class keeps for a name it keeps in its own table: its current
// entry, or null.
[[gnu::always_inline]] inline const KeptMember* kept_by_table(const Class* key, const ScriptValue& name) {
  const ResolvedMembers* t = key->resolved;
  if (!t) return nullptr;
  const ResolvedEntry* hit = resolved_place(t, name);
  return hit->generation == g_member_generation ? hit : nullptr;
}

// What is kept for a name in a class: in its own table, or for a name not
// of identifier form in the hashed cache.
[[gnu::always_inline]] inline const KeptMember* kept_in_class(Class* key, const ScriptValue& name) {
  return kept_by_class(name) ? kept_by_table(key, name) : cached_value_hit(key->value(), name);
}

// A class site that may store: one of its entries is free or stale, or the
// name is kept in the hashed cache. Apart from the path below, which a site
// meeting many classes takes on every access and which then needs no
// registers of its own.
[[gnu::noinline]] const ScriptValue* store_class_site(SiteTable& table, SiteEntry& e, Class* key,
                                                      const ScriptValue& name) {
  return keep_in_site(table, e, key, kept_in_class(key, name), true);
}
}  // namespace

const ScriptValue* fill_site(SiteTable& table, SiteEntry& e, ObjectHeader* key, const ScriptValue& name,
                             bool public_only) {
  return keep_in_site(table, e, key, kept_member(key, name), public_only);
}

namespace {
// A site with places stores the class's kept member in the class's place.
[[gnu::noinline]] const ScriptValue* store_class_place(SiteTable& table, SiteEntry& e, Class* key,
                                                       const ScriptValue& name) {
  const KeptMember* hit = kept_in_class(key, name);
  if (!usable_in_site(hit, true)) return nullptr;
  return table.store_in_place(e, key, key->site_serial, hit->generation, hit->result);
}
}  // namespace

// The key is known to be a class, so the class test `kept_member` makes for
// any object is left out. A site whose two entries hold other classes gets
// places for the classes it meets; past the bound on places it reads the
// class's own table and stores nothing.
const ScriptValue* fill_class_site(SiteTable& table, SiteEntry& e, Class* key, const ScriptValue& name) {
  if (site_places(&e)) return store_class_place(table, e, key, name);
  if (!kept_by_class(name) || !site_current(e) || !site_current((&e)[1])) return store_class_site(table, e, key, name);
  if (table.spill(e)) return store_class_place(table, e, key, name);
  const KeptMember* hit = kept_by_table(key, name);
  return usable_in_site(hit, true) ? &hit->result : nullptr;
}

// Only a kept answer is stored, as for any site; the secondary cache keeps
// what the general handler's lookup has just found.
const ScriptValue* fill_keyed_site(SiteTable& table, SiteEntry& e, Class* key, const ScriptValue& name,
                                   const ScriptValue& secondary) {
  const KeptMember* hit = cached_value_hit2(key->value(), name, secondary);
  if (!usable_in_site(hit, true)) return nullptr;
  return table.store_keyed(e, key, hit->generation, hit->result, secondary) ? &e.result : &hit->result;
}

void clear_site_caches() { SiteTable::clear_all(); }
