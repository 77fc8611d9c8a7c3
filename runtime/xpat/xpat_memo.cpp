/*
 * Caches successful runs in a chained hash table. Entries live in a deque and the buckets hold the
 * index of each chain's head. insert links the new entry at the head, find walks a chain comparing
 * both position and serial, and grow relinks every entry into 2n + 1 buckets.
 */
#include "runtime/xpat/xpat_memo.h"

namespace {
constexpr std::size_t INITIAL_BUCKETS = 5;
}  // namespace

const PatternMemo::Entry* PatternMemo::find(uint32_t position, uint64_t serial) const {
  if (buckets_.empty()) return nullptr;
  // An index of -1 ends the chain.
  for (int32_t i = buckets_[bucket_of(position, serial, buckets_.size())]; i >= 0; i = entries_[std::size_t(i)].next) {
    const Entry& e = entries_[std::size_t(i)];
    if (e.position == position && e.serial == serial) return &e;
  }
  return nullptr;
}

// The table grows to 2n + 1 buckets once it holds more than 0.8 entries a
// bucket, keeping chains short as the input is walked.
void PatternMemo::insert(uint32_t position, uint64_t serial, const ExecutorState& end, const ScriptValue& tree_values) {
  if (buckets_.empty()) buckets_.assign(INITIAL_BUCKETS, -1);
  std::size_t b = bucket_of(position, serial, buckets_.size());
  entries_.push_back({serial, position, buckets_[b], end, tree_values});
  // The newest entry heads its chain, so find meets it first.
  buckets_[b] = int32_t(entries_.size() - 1);
  // With 5 buckets, the 5th entry gives 25 > 20 and the table grows to 11 buckets.
  if (entries_.size() * 5 > buckets_.size() * 4) grow();
}

void PatternMemo::grow() {
  std::size_t count = buckets_.size() * 2 + 1;
  buckets_.assign(count, -1);
  // Relinking in index order leaves the highest index at each head, so newer entries are still
  // found first.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    std::size_t b = bucket_of(e.position, e.serial, count);
    e.next = buckets_[b];
    buckets_[b] = int32_t(i);
  }
}

std::size_t PatternMemo::memory_bytes() const {
  // Buckets are counted by capacity and entries by count.
  return buckets_.capacity() * sizeof(int32_t) + entries_.size() * sizeof(Entry);
}

void PatternMemo::visit(int delta) const {
  for (const Entry& e : entries_) {
    gc_visit_value(delta, e.end.last_read);
    gc_visit_value(delta, e.tree_values);
  }
}

void PatternMemo::clear() {
  buckets_.clear();
  entries_.clear();
}
