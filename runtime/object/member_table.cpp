/*
 * Implements the chained hash table from a (primary, secondary) key to an index into a frame's
 * values. Entries and the bucket array come from runtime_alloc. Insert grows the buckets before
 * adding and appends each entry at the end of its chain, and rehash keeps chain order, so
 * iteration order depends only on the order of inserts and the intern-based hashes. drop_from
 * undoes the entries with indexes from a given point, and release frees the whole table after
 * resetting it.
 */
#include "runtime/object/member_table.h"

#include <cstring>

#include "runtime/text/identifiers.h"
#include "runtime/core/memory.h"

uint64_t intern_hash_payload(const ScriptValue& value) {
  if (value.type() == TYPE_INTERNED_STRING) return identifier_number(value);
  return value.payload;
}

// Interned names hash by their intern index, not their address, so the table's
// order is the same on every run.
uint64_t MemberTable::hash(const ScriptValue& primary, const ScriptValue& secondary) {
  uint64_t vp = intern_hash_payload(primary);
  uint64_t vs = intern_hash_payload(secondary);
  // The payloads and tags are combined symmetrically, so swapping primary and secondary gives the
  // same hash; matches still tells the two keys apart.
  return (uint64_t((primary.tag ^ secondary.tag) & 0x1F)) ^ ((vp ^ vs) >> 3) ^ vp ^ vs;
}

static bool matches(const MemberEntry* e, const ScriptValue& primary, const ScriptValue& secondary) {
  if (!ScriptValue::raw_equal(e->primary, primary)) return false;
  if (e->flags & MEMBER_HAS_SECONDARY) return ScriptValue::raw_equal(e->secondary, secondary);
  // An entry without a secondary answers only a lookup whose secondary is undefined, so (name) and
  // (name, key) can both be present.
  return secondary.tag == TYPE_UNDEFINED;
}

MemberEntry* MemberTable::find(const ScriptValue& primary, const ScriptValue& secondary) const {
  // An empty table has no bucket array yet, and the modulo below would divide by zero.
  if (!bucket_count_) return nullptr;
  for (MemberEntry* e = buckets_[hash(primary, secondary) % bucket_count_]; e; e = e->next)
    if (matches(e, primary, secondary)) return e;
  return nullptr;
}

// Buckets become 5 at first, then 2n + 1 until there are more than the
// members; chains keep their relative order.
void MemberTable::rehash() {
  // From 5 buckets the next size is 11, then 23; the loop adds steps only when the entries already
  // outnumber the new size.
  uint32_t n = bucket_count_ ? bucket_count_ * 2 + 1 : 5;
  while (n <= entry_count_) n = n * 2 + 1;
  auto** fresh = static_cast<MemberEntry**>(runtime_alloc(n * sizeof(MemberEntry*)));
  std::memset(fresh, 0, n * sizeof(MemberEntry*));
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    MemberEntry* e = buckets_[b];
    while (e) {
      MemberEntry* next = e->next;
      MemberEntry** tail = &fresh[hash(e->primary, e->secondary) % n];
      while (*tail) tail = &(*tail)->next;
      e->next = nullptr;
      *tail = e;
      e = next;
    }
  }
  runtime_free(buckets_, bucket_count_ * sizeof(MemberEntry*));
  buckets_ = fresh;
  bucket_count_ = n;
}

MemberEntry* MemberTable::insert(const ScriptValue& primary, const ScriptValue& secondary, uint32_t index,
                                 uint16_t flags) {
  // Grows at 70% load: 4 entries in 5 buckets (40 >= 35) move to 11 before the fifth is added, and
  // an empty table (0 >= 0) gets its first 5 buckets here.
  if (entry_count_ * 10 >= bucket_count_ * 7) rehash();
  auto* e = static_cast<MemberEntry*>(runtime_alloc(sizeof(MemberEntry)));
  new (e) MemberEntry{nullptr, index, flags, primary, undefined_value};
  if (secondary.tag != TYPE_UNDEFINED) {
    e->secondary = secondary;
    e->flags |= MEMBER_HAS_SECONDARY;
  }
  // Appending at the tail keeps insertion order within a chain, which rehash and for_each
  // preserve.
  MemberEntry** tail = &buckets_[hash(primary, secondary) % bucket_count_];
  while (*tail) tail = &(*tail)->next;
  *tail = e;
  ++entry_count_;
  return e;
}

void MemberTable::release() {
  MemberEntry** buckets = buckets_;
  uint32_t count = bucket_count_;
  // The pointer and count are saved and the table reset first, so the table never points at freed
  // entries.
  init();
  for (uint32_t b = 0; b < count; ++b) {
    MemberEntry* e = buckets[b];
    while (e) {
      MemberEntry* next = e->next;
      e->~MemberEntry();
      runtime_free(e, sizeof(MemberEntry));
      e = next;
    }
  }
  runtime_free(buckets, count * sizeof(MemberEntry*));
}

// Chains keep the order of the entries that stay, and the buckets stay as
// they are: the binding that runs again fills them the same way.
void MemberTable::drop_from(uint32_t first_index) {
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    MemberEntry** link = &buckets_[b];
    while (MemberEntry* e = *link) {
      // The link advances only past kept entries; unlinking already moves the next entry into
      // `*link`.
      if (e->index < first_index) {
        link = &e->next;
        continue;
      }
      *link = e->next;
      e->~MemberEntry();
      runtime_free(e, sizeof(MemberEntry));
      --entry_count_;
    }
  }
}

void MemberTable::visit_secondaries(int delta) const {
  for_each([&](MemberEntry* e) {
    gc_visit_value(delta, e->secondary);
    // Returning false lets for_each go on through every entry; only secondaries are visited here.
    return false;
  });
}
