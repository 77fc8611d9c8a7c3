// A worklist over instruction positions. Each reachable position gets one
// abstract machine state: the frame it runs in (a function, or a class body
// nested in one), the try records this frame has entered, the scopes it has
// entered and the shape of its part of the value stack. States are interned,
// so a merge is one comparison, and a position reached with two different
// states is refused. Every position is processed once, so the work is linear
// in the unit's size.
//
// Finally parts are subroutines: a leave_try (or the unwinder) enters one
// with a return position on top of whatever the caller keeps on the value
// stack, and its pop_return goes back there. The part is checked once
// against an opaque base, and each caller's continuation gets the caller's
// own stack back once the part is known to return. A break or continue
// out of a part continues in the callers' stacks the same way.
//
// A pop_return whose position was computed (a switch looks its case up in a
// map of positions) cannot be followed statically: such positions are the
// ones whose push_return value was popped into a register; they are grouped
// by the state they were pushed in, and the machine allows the jump only
// within one group (see dynamic_return_allowed).
#include "runtime/code/code_flow.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "runtime/code/code.h"
#include "runtime/code/opcodes.h"

namespace {
constexpr int32_t NONE = -1;

// Interns small fixed-size tuples of ints and hands out dense ids.
template <std::size_t N>
class Interner {
 public:
  using Key = std::array<int32_t, N>;
  int32_t intern(const Key& key) {
    auto [it, added] = ids_.try_emplace(key, int32_t(items_.size()));
    if (added) items_.push_back(key);
    return it->second;
  }
  Key operator[](int32_t id) const { return items_[std::size_t(id)]; }
  int32_t size() const { return int32_t(items_.size()); }

 private:
  struct Hash {
    std::size_t operator()(const Key& k) const {
      uint64_t h = 1469598103934665603ull;
      for (int32_t v : k) h = (h ^ uint32_t(v)) * 1099511628211ull;
      return std::size_t(h);
    }
  };
  std::unordered_map<Key, int32_t, Hash> ids_;
  std::vector<Key> items_;
};

// Value-stack slots: {kind, target, promise, below}.
enum SlotKind : int32_t {
  FRAME_BASE,  // nothing of this frame below: popping is an underflow
  SUB_BASE,    // the caller's part under a finally subroutine (target: the subroutine)
  VALUE,       // any value
  RETURN,      // a position pushed by push_return or the unwinder (target: the position,
               // promise: the state it was pushed in, or NONE)
  ENTRY,       // the return position a finally subroutine was entered with
};
enum SlotField { KIND, TARGET, PROMISE, BELOW };

// Try records: {handler, stack at entry, scopes at entry, record below,
// guard}. The guard is the entry stack of the innermost record with a catch
// part: the unwinder enters that part with the stack cut back to its depth,
// so nothing at or under it may be popped while the record is active. A
// record without a catch part only leads to a finally subroutine and then
// to the unit's final raise, which care for nothing under their own slots.
enum TryField { HANDLER_INDEX, TRY_STACK, TRY_SCOPES, TRY_BELOW, GUARD };

// Frames: {frame size, function index, state to resume after end_class or NONE}.
enum ContextField { FRAME_SIZE, FUNCTION, RESUME };

// States: {context, try records, scope count, stack}.
enum StateField { CONTEXT, TRIES, SCOPES, STACK };

struct Subroutine {
  int32_t entry_state = NONE;
  bool returns = false;
  std::vector<std::pair<int32_t, int32_t>> calls;  // (continuation position, continuation state)
  std::vector<std::pair<int32_t, int32_t>> exits;  // (stack_pop position, state there)
};

class FlowChecker {
 public:
  FlowChecker(const Code& code, const std::vector<bool>& starts)
      : code_(code),
        words_(code.code.as<uint16_t>()),
        size_(code.code.count),
        starts_(starts),
        handlers_(code.handlers.as<HandlerRecord>()),
        state_of_(std::size_t(size_), NONE) {}

  bool run(FlowResult* result) {
    frame_base_ = slots_.intern({FRAME_BASE, 0, NONE, NONE});
    find_subroutines();
    const auto* functions = code_.functions.as<FunctionRecord>();
    for (int32_t i = 0; i < code_.functions.count; ++i) {
      int32_t context = contexts_.intern({functions[i].frame_size, i, NONE});
      if (!arrive(NONE, int32_t(functions[i].position), states_.intern({context, NONE, 0, frame_base_}))) return false;
    }
    while (!work_.empty()) {
      int32_t pc = work_.back();
      work_.pop_back();
      if (!step(pc)) return false;
    }
    if (!cycles_spend_budget()) return false;
    result->frame_of.assign(std::size_t(size_), -1);
    for (int32_t pc = 0; pc < size_; ++pc)
      if (state_of_[std::size_t(pc)] != NONE)
        result->frame_of[std::size_t(pc)] = frame_size(state_of_[std::size_t(pc)]);
    result->return_classes.clear();
    for (const auto& [key, klass] : classes_)
      result->return_classes.push_back({uint32_t(key >> 1), uint32_t(klass) | ((key & 1) ? RETURN_CLASS_OF_POP : 0u)});
    std::sort(result->return_classes.begin(), result->return_classes.end(),
              [](const ReturnClass& a, const ReturnClass& b) {
                return a.position != b.position ? a.position < b.position : a.klass < b.klass;
              });
    return true;
  }

 private:
  using State = Interner<4>::Key;

  uint8_t opcode(int32_t pc) const { return uint8_t(words_[pc] & 0xFF); }
  int32_t frame_size(int32_t state) const { return contexts_[states_[state][CONTEXT]][FRAME_SIZE]; }
  int32_t with_stack(const State& s, int32_t stack) { return states_.intern({s[CONTEXT], s[TRIES], s[SCOPES], stack}); }
  int32_t push(int32_t stack, SlotKind kind, int32_t target = 0, int32_t promise = NONE) {
    return slots_.intern({kind, target, promise, stack});
  }
  bool is_base(int32_t stack) const { return slots_[stack][KIND] == FRAME_BASE || slots_[stack][KIND] == SUB_BASE; }

  // A handler's finally part is a subroutine when the unwinder enters it
  // with a return position: always without a catch, and with one when the
  // finally part is not simply the end (a catch expression's handler has
  // no finally code; a halting unwind passes it by).
  static bool unwinds_into_finally(const HandlerRecord& h) {
    return h.catch_position == 0 || h.finally_position != h.end_position;
  }

  void find_subroutines() {
    for (int32_t pc = 0; pc < size_; pc += opcode_words[opcode(pc)]) {
      if (opcode(pc) != OP_ENTER_TRY) continue;
      uint16_t h = op_word(words_ + pc, 1);
      if (h > 0 && h < code_.handlers.count && unwinds_into_finally(handlers_[h]))
        subroutine_of_.try_emplace(int32_t(handlers_[h].finally_position), int32_t(subroutine_of_.size()));
    }
    subroutines_.resize(subroutine_of_.size());
  }

  // Control reaches `to` from `from` (NONE for an entry, or a virtual
  // node) in `state`. A raise continues nowhere, so it only needs a value
  // to throw; every other position keeps the one state it first got.
  bool arrive(int32_t from, int32_t to, int32_t state) {
    if (to < 0 || to >= size_ || !starts_[std::size_t(to)]) return false;
    edges_.push_back({from, to});
    if (opcode(to) == OP_RAISE) return !is_base(states_[state][STACK]);
    int32_t& known = state_of_[std::size_t(to)];
    if (known == NONE) {
      known = state;
      work_.push_back(to);
      return true;
    }
    return known == state;
  }

  // Enters finally subroutine `entry` from a caller in `s` whose top slot
  // (the return position) is dropped for the continuation.
  bool call_subroutine(int32_t from, int32_t entry, const State& s, int32_t below, int32_t back) {
    Subroutine& sub = subroutines_[std::size_t(subroutine_of_.at(entry))];
    int32_t base = slots_.intern({SUB_BASE, entry, NONE, NONE});
    int32_t entry_state = states_.intern({s[CONTEXT], s[TRIES], s[SCOPES], push(base, ENTRY, entry)});
    if (sub.entry_state == NONE) {
      sub.entry_state = entry_state;
      if (!arrive(from, entry, entry_state)) return false;
    } else if (sub.entry_state != entry_state) {
      return false;
    }
    int32_t continuation = with_stack(s, below);
    sub.calls.push_back({back, continuation});
    for (const auto& [pc, state] : sub.exits)
      if (!exit_to_caller(pc, state, continuation)) return false;
    return !sub.returns || arrive(virtual_node(entry), back, continuation);
  }

  // A break or continue out of a finally part pops the part's return
  // position and then, from below its base, the one value that every
  // caller must have left under it (a try with a fixed entry sees to
  // that); the flow goes on in each caller's own stack below that value,
  // which must be the same for all of them.
  bool exit_subroutine(int32_t pc, int32_t state, int32_t entry) {
    Subroutine& sub = subroutines_[std::size_t(subroutine_of_.at(entry))];
    // A try entered inside the part would still expect the part's stack.
    if (states_[state][TRIES] != states_[sub.entry_state][TRIES]) return false;
    sub.exits.push_back({pc, state});
    for (const auto& [back, continuation] : sub.calls)
      if (!exit_to_caller(pc, state, continuation)) return false;
    return true;
  }

  bool exit_to_caller(int32_t pc, int32_t state, int32_t continuation) {
    const State s = states_[state];
    State caller = states_[continuation];
    caller[CONTEXT] = s[CONTEXT];
    caller[TRIES] = s[TRIES];
    caller[SCOPES] = s[SCOPES];
    const auto top = slots_[caller[STACK]];
    if (top[KIND] != VALUE) return false;
    int32_t below;
    if (!pop(caller, &below)) return false;
    return arrive(pc, pc + opcode_words[OP_STACK_POP], with_stack(s, below));
  }

  bool return_from_subroutine(int32_t pc, int32_t state, int32_t entry) {
    Subroutine& sub = subroutines_[std::size_t(subroutine_of_.at(entry))];
    if (state != sub.entry_state) return false;
    edges_.push_back({pc, virtual_node(entry)});
    if (sub.returns) return true;
    sub.returns = true;
    for (const auto& [back, continuation] : sub.calls)
      if (!arrive(virtual_node(entry), back, continuation)) return false;
    return true;
  }

  // A pop_return of a computed position: any escaped position pushed in
  // the same state as the one this return continues in.
  bool dynamic_return(int32_t pc, int32_t continuation) {
    if (!set_class(pc, continuation + 1, true)) return false;
    int32_t node = size_ + int32_t(subroutine_of_.size()) + continuation;
    edges_.push_back({pc, node});
    if (!dynamic_classes_.emplace(continuation, true).second) return true;
    auto it = escaped_by_promise_.find(continuation);
    if (it == escaped_by_promise_.end()) return true;
    for (int32_t target : it->second)
      if (!arrive(node, target, continuation)) return false;
    return true;
  }

  // A pushed position popped into a register may come back through a
  // computed pop_return; it then continues in the state it was pushed in.
  bool escape(int32_t target, int32_t promise) {
    if (promise == NONE) return true;
    if (!set_class(target, promise + 1, false)) return false;
    if (!escaped_.insert(uint64_t(uint32_t(promise)) << 32 | uint32_t(target)).second) return true;
    escaped_by_promise_[promise].push_back(target);
    if (!dynamic_classes_.count(promise)) return true;
    return arrive(size_ + int32_t(subroutine_of_.size()) + promise, target, promise);
  }

  // A position can be both a computed pop_return and a target of one, so
  // the two roles are kept apart.
  bool set_class(int32_t position, int32_t klass, bool of_pop) {
    auto [it, added] = classes_.try_emplace(int64_t(position) * 2 + (of_pop ? 1 : 0), klass);
    return added || it->second == klass;
  }

  int32_t virtual_node(int32_t entry) const { return size_ + subroutine_of_.at(entry); }

  // Pops the top slot unless it belongs to the caller or a try record's
  // catch part relies on it.
  bool pop(const State& s, int32_t* below) const {
    int32_t stack = s[STACK];
    if (is_base(stack)) return false;
    if (s[TRIES] != NONE && tries_[s[TRIES]][GUARD] == stack) return false;
    *below = slots_[stack][BELOW];
    return true;
  }

  bool step(int32_t pc) {
    const int32_t state = state_of_[std::size_t(pc)];
    const State s = states_[state];
    const uint16_t* p = words_ + pc;
    const uint8_t op = opcode(pc);
    const int32_t next = pc + opcode_words[op];
    switch (op) {
      case OP_JUMP:
        return arrive(pc, pc + op_sword(p, 1), state);
      case OP_BRANCH:
      case OP_BRANCH_IF_UNDEFINED:
        return arrive(pc, pc + op_sword(p, 1), state) && arrive(pc, pc + op_sword(p, 2), state);
      case OP_BRANCH_IF_DEBUG_OFF:
      case OP_ONCE_CHECK:
        return arrive(pc, pc + op_sword(p, 1), state) && arrive(pc, next, state);
      case OP_NEW_CLOSURE:
        return arrive(pc, pc + op_sword(p, 2), state);
      // It stores a number itself and passes over the store after it.
      case OP_UPDATE_FILE_VAR:
        return arrive(pc, next, state) && arrive(pc, next + opcode_words[OP_SET_FILE_VAR], state);
      case OP_HALT:
        return false;  // only the machine's own end word halts
      case OP_RETURN_VALUES:
        // The machine drops the frame's values on return (a return out
        // of a finally part leaves the part's position behind).
        return contexts_[s[CONTEXT]][RESUME] == NONE && s[TRIES] == NONE;
      case OP_STACK_PUSH:
        return arrive(pc, next, with_stack(s, push(s[STACK], VALUE)));
      case OP_PUSH_RETURN: {
        int32_t target = pc + op_sword(p, 1);
        return arrive(pc, next, with_stack(s, push(s[STACK], RETURN, target, state)));
      }
      case OP_STACK_POP: {
        if (slots_[s[STACK]][KIND] == SUB_BASE) return exit_subroutine(pc, state, slots_[s[STACK]][TARGET]);
        int32_t below;
        if (!pop(s, &below)) return false;
        const auto top = slots_[s[STACK]];
        if (top[KIND] == RETURN && !escape(top[TARGET], top[PROMISE])) return false;
        return arrive(pc, next, with_stack(s, below));
      }
      case OP_POP_RETURN: {
        int32_t below;
        if (!pop(s, &below)) return false;
        const auto top = slots_[s[STACK]];
        if (top[KIND] == RETURN) return arrive(pc, top[TARGET], with_stack(s, below));
        if (top[KIND] == ENTRY) return return_from_subroutine(pc, state, top[TARGET]);
        return dynamic_return(pc, with_stack(s, below));
      }
      case OP_ENTER_SCOPE: {
        const ScopeRecord& r = code_.scopes.as<ScopeRecord>()[op_word(p, 1)];
        if (r.register_offset > frame_size(state)) return false;
        return arrive(pc, next, states_.intern({s[CONTEXT], s[TRIES], s[SCOPES] + 1, s[STACK]}));
      }
      case OP_LEAVE_SCOPE: {
        // The unwinder restores a try record's scope count whatever
        // happened since, entering empty scopes if need be.
        if (s[SCOPES] <= 0) return false;
        return arrive(pc, next, states_.intern({s[CONTEXT], s[TRIES], s[SCOPES] - 1, s[STACK]}));
      }
      case OP_ENTER_TRY:
        return enter_try(pc, s, state, next);
      case OP_LEAVE_TRY:
        return leave_try(pc, s);
      case OP_BEGIN_CLASS: {
        const auto context = contexts_[s[CONTEXT]];
        int32_t body = contexts_.intern({context[FRAME_SIZE], context[FUNCTION], state});
        return arrive(pc, next, states_.intern({body, NONE, 0, frame_base_}));
      }
      case OP_END_CLASS: {
        int32_t resume = contexts_[s[CONTEXT]][RESUME];
        if (resume == NONE || s[TRIES] != NONE || s[SCOPES] != 0 || s[STACK] != frame_base_) return false;
        return arrive(pc, next, resume);
      }
      default:
        return arrive(pc, next, state);
    }
  }

  // The try body runs on with the record; an exception inside it restores
  // this state and enters the catch part (with the end position and the
  // exception pushed) or the finally subroutine (with the exception and
  // the position of the unit's final raise).
  bool enter_try(int32_t pc, const State& s, int32_t state, int32_t next) {
    uint16_t index = op_word(words_ + pc, 1);
    const HandlerRecord& h = handlers_[index];
    if (h.finally_position == 0) return false;
    int32_t guard = h.catch_position ? s[STACK] : s[TRIES] == NONE ? NONE : tries_[s[TRIES]][GUARD];
    int32_t tries = tries_.intern({index, s[STACK], s[SCOPES], s[TRIES], guard});
    if (!arrive(pc, next, states_.intern({s[CONTEXT], tries, s[SCOPES], s[STACK]}))) return false;
    if (h.catch_position) {
      int32_t stack = push(push(s[STACK], RETURN, int32_t(h.end_position), state), VALUE);
      if (!arrive(pc, int32_t(h.catch_position), with_stack(s, stack))) return false;
    }
    if (!unwinds_into_finally(h)) return true;
    return call_subroutine(pc, int32_t(h.finally_position), s, push(s[STACK], VALUE), size_ - 1);
  }

  // leave_try drops this frame's innermost record and continues at its
  // finally part: as a subroutine call when that part is one (the return
  // position must be on top), else as a plain jump.
  bool leave_try(int32_t pc, const State& s) {
    if (s[TRIES] == NONE) return false;
    const auto record = tries_[s[TRIES]];
    State after = {s[CONTEXT], record[TRY_BELOW], s[SCOPES], s[STACK]};
    int32_t finally_position = int32_t(handlers_[record[HANDLER_INDEX]].finally_position);
    if (!subroutine_of_.count(finally_position)) return arrive(pc, finally_position, states_.intern(after));
    const auto top = slots_[s[STACK]];
    if (top[KIND] != RETURN) return false;
    return call_subroutine(pc, finally_position, after, top[BELOW], top[TARGET]);
  }

  // With an instruction budget set, jumps and branches spend it, so every
  // cycle must pass one of them or a budgeted run could loop for ever.
  bool cycles_spend_budget() const {
    int32_t nodes = size_ + int32_t(subroutine_of_.size()) + states_.size();
    std::vector<int32_t> indegree(std::size_t(nodes), 0);
    std::vector<std::pair<int32_t, int32_t>> kept;
    kept.reserve(edges_.size());
    for (const auto& e : edges_) {
      if (e.first == NONE || spends_budget(e.first)) continue;
      kept.push_back(e);
      ++indegree[std::size_t(e.second)];
    }
    std::vector<int32_t> first(std::size_t(nodes) + 1, 0);
    for (const auto& e : kept) ++first[std::size_t(e.first) + 1];
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    std::vector<int32_t> targets(kept.size());
    std::vector<int32_t> fill(first.begin(), first.end() - 1);
    for (const auto& e : kept) targets[std::size_t(fill[std::size_t(e.first)]++)] = e.second;
    std::vector<int32_t> ready;
    for (int32_t n = 0; n < nodes; ++n)
      if (indegree[std::size_t(n)] == 0) ready.push_back(n);
    int32_t done = 0;
    while (!ready.empty()) {
      int32_t n = ready.back();
      ready.pop_back();
      ++done;
      for (int32_t i = first[std::size_t(n)]; i < first[std::size_t(n) + 1]; ++i)
        if (--indegree[std::size_t(targets[std::size_t(i)])] == 0) ready.push_back(targets[std::size_t(i)]);
    }
    return done == nodes;
  }

  bool spends_budget(int32_t node) const {
    if (node >= size_) return false;
    uint8_t op = opcode(node);
    return op == OP_JUMP || op == OP_BRANCH;
  }

  const Code& code_;
  const uint16_t* words_;
  int32_t size_;
  const std::vector<bool>& starts_;
  const HandlerRecord* handlers_;
  std::vector<int32_t> state_of_;
  std::vector<int32_t> work_;
  std::vector<std::pair<int32_t, int32_t>> edges_;
  Interner<4> slots_, states_;
  Interner<5> tries_;
  Interner<3> contexts_;
  int32_t frame_base_ = NONE;
  std::unordered_map<int32_t, int32_t> subroutine_of_;  // finally position -> index
  std::vector<Subroutine> subroutines_;
  std::unordered_map<int32_t, bool> dynamic_classes_;
  std::unordered_map<int32_t, std::vector<int32_t>> escaped_by_promise_;
  std::unordered_set<uint64_t> escaped_;          // (promise, position) pairs already grouped
  std::unordered_map<int64_t, int32_t> classes_;  // position * 2 + (1 for a pop_return) -> class
};
}  // namespace

bool check_flow(const Code& code, const std::vector<bool>& starts, FlowResult* result) {
  return FlowChecker(code, starts).run(result);
}

bool dynamic_return_allowed(const Code& code, uint32_t from, bool target_is_int, int32_t target) {
  const auto* table = code.return_classes.as<ReturnClass>();
  const ReturnClass* end = table + code.return_classes.count;
  auto class_at = [&](uint32_t position, uint32_t role) -> uint32_t {
    for (const ReturnClass *it =
             std::lower_bound(table, end, position, [](const ReturnClass&r, uint32_t p) { return r.position < p; });
         it != end && it->position == position; ++it)
      if ((it->klass & RETURN_CLASS_OF_POP) == role) return it->klass & ~RETURN_CLASS_OF_POP;
    return 0;
  };
  uint32_t klass = class_at(from, RETURN_CLASS_OF_POP);
  if (klass == 0) return true;  // resolved when the unit was verified
  return target_is_int && target >= 0 && class_at(uint32_t(target), 0) == klass;
}
