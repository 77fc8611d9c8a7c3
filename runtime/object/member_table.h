// The member table of frames and classes: chained buckets from a (primary,
// secondary) key to an index into the frame's values.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

enum MemberFlags : uint16_t {
  MEMBER_ACCESS_MASK = 3,  // 0 public, 1 protected, 2 private
  MEMBER_NO_CACHE = 8,
  MEMBER_HAS_SECONDARY = 0x10,
};

// The payload that hashing uses: an interned name's intern index rather than
// its address, so hash orders are the same on every run.
uint64_t intern_hash_payload(const ScriptValue& value);

struct MemberEntry {
  MemberEntry* next;
  uint32_t index;
  uint16_t flags;
  ScriptValue primary;
  ScriptValue secondary;  // undefined unless MEMBER_HAS_SECONDARY

  uint32_t accessibility() const { return flags & MEMBER_ACCESS_MASK; }
};

class MemberTable {
 public:
  void init() {
    buckets_ = nullptr;
    bucket_count_ = 0;
    entry_count_ = 0;
  }
  // The exact key (secondary undefined for none).
  MemberEntry* find(const ScriptValue& primary, const ScriptValue& secondary) const;
  // Inserts a key known to be absent, growing the buckets first when full.
  MemberEntry* insert(const ScriptValue& primary, const ScriptValue& secondary, uint32_t index, uint16_t flags);
  void release();  // frees every entry and the buckets
  // Frees the entries whose index is `first_index` or above: the members a
  // binding added, when it could not finish and is undone.
  void drop_from(uint32_t first_index);
  void visit_secondaries(int delta) const;

  uint32_t bucket_count() const { return bucket_count_; }
  uint32_t entry_count() const { return entry_count_; }
  MemberEntry* bucket(uint32_t i) const { return buckets_[i]; }

  // Visits entries in bucket order, each chain in order.
  template <class Fn>
  void for_each(Fn&& fn) const {
    for (uint32_t b = 0; b < bucket_count_; ++b)
      for (MemberEntry* e = buckets_[b]; e; e = e->next)
        if (fn(e)) return;
  }

  static uint64_t hash(const ScriptValue& primary, const ScriptValue& secondary);

 private:
  void rehash();

  MemberEntry** buckets_ = nullptr;
  uint32_t bucket_count_ = 0;
  uint32_t entry_count_ = 0;
};
