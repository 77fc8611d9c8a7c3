// PatternMemo: the successful runs of pattern graphs on one executor, keyed
// by start position and graph serial. A run that succeeded once at a
// position succeeds again the same way, so the matcher replays the end
// state and tree values instead of searching again. Failures are not kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/core/value.h"
#include "runtime/xpat/xpat_executor.h"

class PatternMemo {
 public:
  struct Entry {
    uint64_t serial;
    uint32_t position;
    int32_t next;  // index of the next entry in the bucket, -1 at the end
    ExecutorState end;
    ScriptValue tree_values;  // an Array, or null when the run pushed none
  };

  const Entry* find(uint32_t position, uint64_t serial) const;
  void insert(uint32_t position, uint64_t serial, const ExecutorState& end, const ScriptValue& tree_values);
  std::size_t size() const { return entries_.size(); }
  std::size_t bucket_count() const { return buckets_.size(); }
  // Bytes of the table itself (the tree value arrays are counted apart).
  std::size_t memory_bytes() const;
  void visit(int delta) const;
  void clear();

 private:
  std::size_t bucket_of(uint32_t position, uint64_t serial, std::size_t count) const {
    return std::size_t((uint64_t(position) ^ serial) % count);
  }
  void grow();

  std::vector<int32_t> buckets_;
  // A deque: a memo grows with the input, and moving every entry each time
  // a vector doubled would cost as much as the matching.
  std::deque<Entry> entries_;
};
