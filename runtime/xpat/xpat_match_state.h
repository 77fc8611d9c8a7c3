// The matcher's state on an executor: named captures, the span of the last
// match, the memo of successful runs, the backtracking stack and the sets of
// repetition states already expanded by the runs in progress.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/value.h"
#include "runtime/xpat/xpat_executor.h"
#include "runtime/xpat/xpat_memo.h"

struct CaptureRecord {
  ScriptValue name;
  int32_t begin = 0;
  int32_t end = -1;  // exclusive; -1 while the capture is open
};

// The tree stack as one search path left it: the parent's stack cut to
// `cut` values, then `values` pushed. Sibling paths share one tree stack, so
// an entry names its path's node and the stack is rebuilt from the chain
// when another path has changed it meanwhile.
struct TreeTrailNode {
  int32_t parent;  // -1: the stack as the run found it
  int32_t cut;
  std::vector<ScriptValue> values;
};

struct BacktrackEntry {
  int32_t state;
  int32_t tree_length;
  int32_t trail;  // index into MatchState::trail, -1 for the run's start
  ExecutorState input;
};

// A set of (state, position) pairs, cleared in time proportional to what it
// holds: a run on a long input must not pay for the largest run before it.
class VisitSet {
 public:
  // True when the pair was not in the set (it is now).
  bool insert(int32_t state, uint32_t position);
  void clear();

 private:
  void grow();
  std::vector<uint64_t> slots_;  // 0 is empty; keys are stored plus one
  std::vector<uint32_t> used_;
};

struct MatchState {
  std::vector<BacktrackEntry> backtrack;
  std::vector<CaptureRecord> captures;  // in the order first set
  uint32_t prefix_start = 0;
  uint32_t match_begin = 0;
  uint32_t match_end = 0;
  PatternMemo memo;
  std::vector<TreeTrailNode> trail;
  std::vector<VisitSet> visited;  // one per nesting depth of runs
  int32_t depth = 0;
  // The runs in progress, innermost last, as (graph serial, start).
  std::vector<std::pair<uint64_t, uint32_t>> active;
  // The lowest tree-stack length a node fold has cut to during the runs in
  // progress: a run that lost values from below its start is not memoised.
  int32_t tree_low_water = INT32_MAX;

  CaptureRecord* find_capture(const ScriptValue& name);
  CaptureRecord& capture(const ScriptValue& name);
};

MatchState& match_state(Executor& executor);
