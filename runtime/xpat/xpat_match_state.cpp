/*
 * Holds the matcher's state for one executor, created on first request and kept until
 * destroy_match_state deletes it. VisitSet is an open-addressing hash table with linear probing
 * that records each slot it fills, so clearing costs only what was inserted. Captures are kept in
 * a vector and found by a linear scan by name. visit_match_state reports every held value to the
 * collector with the given delta, and release_match_state empties the value-holding containers.
 */
#include "runtime/xpat/xpat_match_state.h"

#include "runtime/text/string_value.h"

namespace {
// Names are equal when they are raw-equal, or when both are strings with the same text.
bool same_name(const ScriptValue& a, const ScriptValue& b) {
  if (ScriptValue::raw_equal(a, b)) return true;
  return a.is_string() && b.is_string() && string_view_of(a) == string_view_of(b);
}

// Spreads the state bits, which sit in the high half, into the low bits that the power-of-two mask
// keeps.
uint64_t mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}
}  // namespace

bool VisitSet::insert(int32_t state, uint32_t position) {
  // This keeps the table at most half full, so a probe always reaches an empty slot. With 16
  // slots, the 8th insert fits because 8*2 is not above 16, and the 9th doubles the table.
  if (slots_.empty() || (used_.size() + 1) * 2 > slots_.size()) grow();
  // The state goes in the high 32 bits and the position in the low 32. The added one keeps 0 free
  // as the empty mark: state 3 at position 10 becomes (3<<32)|11.
  uint64_t key = ((uint64_t(uint32_t(state)) << 32) | position) + 1;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == key) return false;
    if (slots_[i] == 0) {
      slots_[i] = key;
      used_.push_back(uint32_t(i));
      return true;
    }
  }
}

void VisitSet::grow() {
  std::vector<uint64_t> old;
  old.swap(slots_);
  // Sizes go 16, 32, 64 and so on, so size minus one is a valid mask.
  slots_.assign(old.empty() ? 16 : old.size() * 2, 0);
  used_.clear();
  std::size_t mask = slots_.size() - 1;
  for (uint64_t key : old) {
    if (!key) continue;
    std::size_t i = mix(key) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = key;
    // used_ is rebuilt with the new slot indices, so clear stays correct after growth.
    used_.push_back(uint32_t(i));
  }
}

void VisitSet::clear() {
  for (uint32_t i : used_) slots_[i] = 0;
  used_.clear();
}

CaptureRecord* MatchState::find_capture(const ScriptValue& name) {
  for (CaptureRecord& c : captures)
    if (same_name(c.name, name)) return &c;
  return nullptr;
}

CaptureRecord& MatchState::capture(const ScriptValue& name) {
  if (CaptureRecord* c = find_capture(name)) return *c;
  captures.push_back({name, 0, -1});
  // The reference stays valid only until another capture is added, because the vector may then
  // reallocate.
  return captures.back();
}

MatchState& match_state(Executor& executor) {
  MatchState*& slot = executor.match_state_slot();
  // The state is created on the first request and owned through the executor's slot.
  if (!slot) slot = new MatchState();
  return *slot;
}

void visit_match_state(MatchState* state, int delta) {
  if (!state) return;
  for (const BacktrackEntry& b : state->backtrack) gc_visit_value(delta, b.input.last_read);
  for (const CaptureRecord& c : state->captures) gc_visit_value(delta, c.name);
  for (const TreeTrailNode& t : state->trail)
    for (const ScriptValue& v : t.values) gc_visit_value(delta, v);
  state->memo.visit(delta);
}

void release_match_state(MatchState* state) {
  if (!state) return;
  // Only the value-holding containers are emptied. The object itself remains on the executor.
  state->backtrack.clear();
  state->captures.clear();
  state->trail.clear();
  state->memo.clear();
}

void destroy_match_state(MatchState* state) { delete state; }
