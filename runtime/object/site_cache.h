// Per-instruction member caches: what one property read or write, member
// call, `::` read or name through a unit's bases found last. Every such
// instruction of a unit has an entry of its own, numbered when the unit is
// finished, so no two instructions ever share one: an access costs the same
// wherever the unit's code, its classes and its names land in memory.
// Entries copy what the lookup has just kept (`kept_member`: a class's own
// table of resolved members for a name, the hashed member cache for any
// other object) and carry its generation, so they go stale exactly when it
// does.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"
#include "runtime/object/lookup_cache.h"

struct Class;

// One instruction's entry, kept small so that a loop's entries stay in
// the data cache. The key is compared as an address: the table keeps a
// counted reference to it beside the entries, so the address cannot be
// reused by another class while the entry names it.
struct SiteEntry {
  const void* key = nullptr;  // the class (or `::` target) the member was found in
  uint64_t generation = 0;
  ScriptValue result;
};
static_assert(sizeof(SiteEntry) == 32, "a site's place is its number shifted");

// The places of a site meeting more than two classes, held by the site's
// second entry (its generation `SITE_SPILLED`, its key the places, which no
// class ever is, so the two-entry test misses there as for any other
// class). A class's place is the low bits of its serial: classes made one
// after the other, as a game's kinds of actor are, never share one, and
// where a class lands in memory plays no part. Places are made for a
// bounded number of sites, the rest read each class's own table.
struct SitePlaces {
  static constexpr uint32_t COUNT = 16;
  static constexpr uint32_t MAX_LIVE = 4096;  // places of all tables, about 3 MiB
  static constexpr uint32_t place_of(uint16_t serial) { return serial & (COUNT - 1); }
  SiteEntry entries[COUNT];
  ScriptValue keys[COUNT];  // entry i's key, counted
};
constexpr uint64_t SITE_SPILLED = ~uint64_t(0);  // a generation no count reaches

// A unit's entries and the map from an instruction's position to its
// entry. Member instructions are at least two words long, so two of them
// never start in the same pair of words: the map has one number per pair
// (0 for none). Storage grows with the unit's code and its member
// instructions, nothing else. The map and the entries are reached through
// bases that fold in the start of the unit's words, so finding an entry
// costs two loads whatever the instruction.
class SiteTable {
 public:
  SiteTable() = default;
  SiteTable(const SiteTable&) = delete;
  SiteTable& operator=(const SiteTable&) = delete;
  ~SiteTable() { release(); }

  // Numbers the member instructions of `count` instruction words, which
  // stay where they are while the table lives.
  void build(const uint16_t* words, uint32_t count);
  // The two entries of the instruction at pc, one of the table's words. Two,
  // so that an instruction meeting two classes in turn keeps both. An
  // instruction without a site of its own (not a member instruction, or
  // past the numbers a map entry holds) gets the table's empty site, number
  // 0, which never holds anything: it misses like any other, so the hot
  // handlers need no test for it.
  [[gnu::always_inline]] SiteEntry* at(const uint16_t* pc) const {
    uintptr_t place = map_base_ + ((reinterpret_cast<uintptr_t>(pc) >> 1) & ~uintptr_t(1));
    uint32_t number = *reinterpret_cast<const uint16_t*>(place);
    return reinterpret_cast<SiteEntry*>(entry_base_ + (uintptr_t(number) << 6));
  }
  void visit(int delta) const;
  // Empties the entries of every live table, releasing what they hold.
  static void clear_all();
  // Frees the table; it holds nothing afterwards.
  void release();

  // Stores a member in the first of a site's two entries (the first moving
  // to the second) and the key's counted reference beside it; false, with
  // nothing stored, at the empty site.
  bool store(SiteEntry& e, ObjectHeader* key, uint64_t generation, const ScriptValue& result);
  // Stores a keyed call's one answer in a site's two entries, the
  // secondary key in the second; false at the empty site or one with places.
  bool store_keyed(SiteEntry& e, ObjectHeader* key, uint64_t generation, const ScriptValue& result,
                   const ScriptValue& secondary);
  // Gives a site whose two entries are taken places for the classes it
  // meets (dropping its second entry); false, with nothing changed, at the
  // empty site or when the places of all tables are at their bound.
  bool spill(SiteEntry& e);
  // Stores a member in the place of a class with the serial given at a
  // site that has places; returns the stored member.
  const ScriptValue* store_in_place(SiteEntry& e, ObjectHeader* key, uint16_t serial, uint64_t generation,
                                    const ScriptValue& result);

 private:
  void link();
  void unlink();
  // Each site with places, the second entry holding them.
  template <typename Visit>
  void for_each_places(Visit visit) const;

  uint16_t* index_ = nullptr;  // one number per pair of words
  uint32_t pairs_ = 0;
  SiteEntry* entries_ = nullptr;
  ScriptValue* keys_ = nullptr;  // entry i's key, counted
  uint32_t count_ = 0;
  uintptr_t map_base_ = 0;    // index_, less the words' start halved
  uintptr_t entry_base_ = 0;  // entries_: site 0 is the empty one
  // The live tables, so that a full collection can empty them all.
  SiteTable* prev_ = nullptr;
  SiteTable* next_ = nullptr;
};

// The member an entry holds for this key, or null.
[[gnu::always_inline]] inline const ScriptValue* site_hit(const SiteEntry& e, const void* key) {
  return e.key == key && e.generation == g_member_generation ? &e.result : nullptr;
}

// The member either entry of a site holds for this key, or null.
[[gnu::always_inline]] inline const ScriptValue* site_find(const SiteEntry* ways, const void* key) {
  if (const ScriptValue* found = site_hit(ways[0], key)) return found;
  return site_hit(ways[1], key);
}

// The places of a site, or null when it has none.
[[gnu::always_inline]] inline SitePlaces* site_places(const SiteEntry* ways) {
  return ways[1].generation == SITE_SPILLED ? static_cast<SitePlaces*>(const_cast<void*>(ways[1].key)) : nullptr;
}

// The member a site with places holds for a class of this serial, or null.
[[gnu::always_inline]] inline const ScriptValue* places_find(const SitePlaces* places, const void* key,
                                                             uint16_t serial) {
  return site_hit(places->entries[SitePlaces::place_of(serial)], key);
}

// The member a keyed call's site (`a.op_lt#Int(b)`) holds for this class and
// secondary key, or null. Such a site keeps one answer across both entries:
// the first holds the class, generation and member, the second's result the
// secondary key it was found with.
[[gnu::always_inline]] inline const ScriptValue* keyed_site_find(const SiteEntry* ways, const void* key,
                                                                 const ScriptValue& secondary) {
  const ScriptValue* found = site_hit(ways[0], key);
  return found && ScriptValue::raw_equal(ways[1].result, secondary) ? found : nullptr;
}

// Stores in `e`, whose two entries hold other keys or none, what is kept
// for `name` in `key` (`kept_member`: the class's table of resolved members,
// or the hashed cache for an object that is no class), and returns its
// member; when both of the site's entries are current for other keys,
// returns the kept member without storing (valid until script code runs, as
// a stored one is). Null when nothing current is kept, when (with
// `public_only`) its member is not public, or when it is an accessor whose
// index lies past its record's variables. Called right after a lookup, it
// copies what that lookup found (one that may be kept is kept there); it
// never looks up, so no script code runs and nothing moves.
const ScriptValue* fill_site(SiteTable& table, SiteEntry& e, ObjectHeader* key, const ScriptValue& name,
                             bool public_only);
// The same for a public member of a class.
const ScriptValue* fill_class_site(SiteTable& table, SiteEntry& e, Class* key, const ScriptValue& name);
// Stores in a keyed call's site the public member the secondary cache keeps
// for the name and secondary key in `key`, and returns it; null when none
// is kept or it is not public.
const ScriptValue* fill_keyed_site(SiteTable& table, SiteEntry& e, Class* key, const ScriptValue& name,
                                   const ScriptValue& secondary);

// Empties the entries of every unit, releasing what they hold.
void clear_site_caches();
