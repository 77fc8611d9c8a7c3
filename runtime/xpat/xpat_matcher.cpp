#include "runtime/xpat/xpat_matcher.h"

#include <algorithm>
#include <climits>

#include "runtime/library/array.h"
#include "runtime/iteration/ch_range_steps.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/library/map.h"
#include "runtime/iteration/range.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_element.h"
#include "runtime/xpat/xpat_graph.h"
#include "runtime/xpat/xpat_match_state.h"

namespace {
// Runs nest on the native stack, one level per sub-pattern entered; a
// grammar nested deeper than this stops with an error instead of running
// out of stack.
constexpr int32_t MAX_RUN_DEPTH = 3000;

bool exception_pending() {
  Interpreter* in = current_interpreter();
  return in && in->exception_pending();
}

// Calls a pattern's function with one ordered argument, or with the named
// argument "line" when `line` is given.
ScriptValue call_pattern_function(const ScriptValue& f, const ScriptValue* argument, const int32_t* line) {
  Interpreter* in = begin_call();
  if (argument) in->add_argument(*argument);
  if (line) in->add_named_argument(ScriptIdentifier("line"), ScriptValue::from_int(*line));
  invoke_value(f, in);
  return in->result_at(0);
}

// Characters compare by text: one-character strings from different sources
// may use different string forms.
bool same_value(const ScriptValue& a, const ScriptValue& b) {
  if (ScriptValue::raw_equal(a, b)) return true;
  // Two inline texts are equal only with equal bits.
  if (a.type() == TYPE_SMALL_STRING && b.type() == TYPE_SMALL_STRING) return false;
  return a.is_string() && b.is_string() && string_view_of(a) == string_view_of(b);
}

// The test of the kinds that consume one value; `fits` is false when the
// value is not of the kind's sort at all (then the inverted flag decides).
bool value_matches(const Element& x, const ScriptValue& v) {
  switch (x.type) {
    case Element::TYPE_ANY:
      return true;
    case Element::TYPE_EQL:
      return same_value(v, x.param1);
    case Element::TYPE_PRED:
      return call_pattern_function(x.param1, &v, nullptr).truthy();
    case Element::TYPE_INT_RANGE: {
      const RangeObject* r = range_of(x.param1);
      return r && v.is_int() && int_range_contains(*r, double(v.int_bits()));
    }
    case Element::TYPE_FLOAT_RANGE: {
      const RangeObject* r = range_of(x.param1);
      return r && v.is_float() && float_range_contains(*r, double(v.float_bits()));
    }
    case Element::TYPE_CH_RANGE: {
      const RangeObject* r = range_of(x.param1);
      return r && v.is_string() && string_data_size(v) <= 3 && ch_range_contains(r->left, r->right, v);
    }
    case Element::TYPE_CH_SET: {
      const Map* m = map_of(x.param1);
      if (!m) return false;
      const MapEntry* e = m->find(v);
      return e && e->value.truthy();
    }
    default:
      return false;
  }
}

// Folds what the inner run pushed, and `below` values under it, into a new
// node. Values missing below are taken as nulls at the bottom.
void fold_node(Executor& ex, const Element& x, int32_t start_length) {
  TreeNode* stack = as_tree_node(ex.tree());
  MatchState& ms = match_state(ex);
  int32_t below = std::max(x.param3, 0);
  int32_t missing = below - start_length;
  for (int32_t i = 0; i < missing; ++i) stack->insert_below_top(stack->size(), ScriptValue());
  int32_t first = std::max(start_length - below, 0);
  ms.tree_low_water = std::min(ms.tree_low_water, first);
  ex.splice_tree(x.param2, stack->size() - first, ex.line());
}

// A graph entered again at the position where it is already running would
// do exactly what it is doing, for ever: left recursion. The runs of such a
// cycle all start at one position, so only the innermost runs there count.
bool reentered(const MatchState& ms, uint64_t serial, uint32_t position) {
  for (auto i = ms.active.rbegin(); i != ms.active.rend() && i->second == position; ++i)
    if (i->first == serial) return true;
  return false;
}

bool run_sub_pattern(Executor& ex, const ScriptValue& inner) { return as_element(inner) && run_pattern(ex, inner); }

// Kinds that run a sub-pattern, before the inverted flag is applied.
bool test_structured(Executor& ex, const Element& x) {
  switch (x.type) {
    case Element::TYPE_GREED:
    case Element::TYPE_DECL:
      return run_sub_pattern(ex, x.param1);
    case Element::TYPE_LOOKAHEAD: {
      ExecutorState saved = ex.save_state();
      bool ok = run_sub_pattern(ex, x.param1);
      ex.restore_state(saved);
      return ok;
    }
    case Element::TYPE_LOOKBEHIND: {
      ExecutorState saved = ex.save_state();
      // In 64 bits: a script may give any Int, the smallest one included
      // (a negative distance looks ahead).
      int64_t from = std::clamp<int64_t>(int64_t(saved.position) - x.param2.as_int(), 0, UINT32_MAX);
      int64_t last = from - int64_t(saved.position) - 1;
      ex.restore_state({saved.line, uint32_t(from), last < INT32_MIN ? undefined_value : ex.peek(int32_t(last))});
      bool ok = run_sub_pattern(ex, x.param1);
      ex.restore_state(saved);
      return ok;
    }
    case Element::TYPE_LEAF: {
      uint32_t begin = ex.position();
      if (!run_sub_pattern(ex, x.param1)) return false;
      ScriptValue leaf;
      if (x.param3 != 0) {
        std::vector<ScriptValue> values = ex.values_between(begin, ex.position());
        leaf = values.empty() ? new_array(0) : new_array_from_range(values.data(), values.data() + values.size());
      } else {
        leaf = ex.text_between(begin, ex.position());
      }
      as_tree_node(ex.tree())->push(leaf);
      return true;
    }
    case Element::TYPE_NODE: {
      int32_t start_length = as_tree_node(ex.tree())->size();
      if (!run_sub_pattern(ex, x.param1)) return false;
      fold_node(ex, x, start_length);
      return true;
    }
    default:
      return false;
  }
}

// The tree stack made equal to the state a trail node stands for. The
// common case, the stack already being that state, costs nothing.
void restore_tree(MatchState& ms, TreeNode* stack, int32_t base_length, int32_t& current, int32_t wanted) {
  if (current == wanted) return;
  std::vector<int32_t> chain;
  int32_t t = wanted;
  while (t >= 0 && t != current) {
    chain.push_back(t);
    t = ms.trail[std::size_t(t)].parent;
  }
  if (t != current) stack->elements.resize(base_length);  // rebuilt from the run's start
  for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
    const TreeTrailNode& node = ms.trail[std::size_t(*i)];
    stack->elements.resize(node.cut);
    for (const ScriptValue& v : node.values) stack->push(v);
  }
  current = wanted;
}

// Where the stack stands after a test from an entry: the entry's own node
// when nothing changed, else a new node recording the change.
int32_t record_tree_change(MatchState& ms, TreeNode* stack, const BacktrackEntry& from, int32_t low_water) {
  int32_t cut = std::min({from.tree_length, low_water, stack->size()});
  if (cut == from.tree_length && stack->size() == from.tree_length) return from.trail;
  TreeTrailNode node{from.trail, cut, {}};
  for (int32_t i = cut; i < stack->size(); ++i) node.values.push_back(stack->elements[i]);
  ms.trail.push_back(std::move(node));
  return int32_t(ms.trail.size() - 1);
}

void set_captures_open(MatchState& ms, const PatternGraph& g) {
  for (const ScriptValue& name : g.capture_names) {
    CaptureRecord& c = ms.capture(name);
    c.begin = 0;
    c.end = -1;
  }
}

void replay_memo(Executor& ex, const PatternMemo::Entry& hit) {
  ex.restore_state(hit.end);
  if (const Array* values = array_of(hit.tree_values)) {
    TreeNode* stack = as_tree_node(ex.tree());
    for (int32_t i = 0; i < values->length(); ++i) stack->push(values->elements[i]);
  }
}

// The depth-first search proper. Edges are pushed most recent first so the
// edge made first is explored first. A repetition's loop state is expanded
// at most once per position in a run: a second visit could only repeat the
// first (failed or still pending) one, and with a body that matches empty it
// would loop for ever.
bool search(Executor& ex, MatchState& ms, const Element& owner, const PatternGraph& g, int32_t depth,
            int32_t base_length, ExecutorState& end) {
  TreeNode* stack = as_tree_node(ex.tree());
  std::size_t base = ms.backtrack.size();
  std::size_t trail_base = ms.trail.size();
  int32_t current_trail = -1;
  ms.backtrack.push_back({0, base_length, -1, ex.save_state()});
  bool ok = false;
  while (ms.backtrack.size() > base) {
    BacktrackEntry entry = std::move(ms.backtrack.back());
    ms.backtrack.pop_back();
    if (entry.state == 1) {
      restore_tree(ms, stack, base_length, current_trail, entry.trail);
      end = entry.input;
      ok = true;
      break;
    }
    const PatternState& state = g.states[std::size_t(entry.state)];
    if (state.loop_head && !ms.visited[std::size_t(depth)].insert(entry.state, entry.input.position)) continue;
    bool any = false;
    for (std::size_t i = state.edges.size(); i-- > 0;) {
      const PatternEdge& edge = state.edges[i];
      ex.restore_state(entry.input);
      restore_tree(ms, stack, base_length, current_trail, entry.trail);
      int32_t outer_low = ms.tree_low_water;
      ms.tree_low_water = INT32_MAX;
      bool passed = edge.tests_owner ? test_element(ex, owner)
                                     : edge.element.is_null() || test_element(ex, *as_element(edge.element));
      int32_t low = ms.tree_low_water;
      ms.tree_low_water = std::min(outer_low, low);
      if (exception_pending()) {
        ms.backtrack.resize(base);
        ms.trail.resize(trail_base);
        return false;
      }
      if (passed) {
        any = true;
        current_trail = record_tree_change(ms, stack, entry, low);
        ms.backtrack.push_back({edge.target, stack->size(), current_trail, ex.save_state()});
      } else {
        // An inverted test can fail after its inner run pushed
        // values; a fold that reached below the entry's values
        // leaves the stack for the next path to rebuild.
        if (stack->size() > entry.tree_length) stack->elements.resize(entry.tree_length);
        current_trail = low < entry.tree_length ? -2 : entry.trail;
      }
    }
    if (any && state.capture_flag) {
      CaptureRecord& c = ms.capture(state.capture_name);
      if (state.capture_flag == 1) {
        c.begin = int32_t(entry.input.position);
        c.end = -1;
      } else {
        c.end = int32_t(entry.input.position);
      }
    }
  }
  ms.backtrack.resize(base);
  ms.trail.resize(trail_base);
  return ok;
}
}  // namespace

bool run_pattern(Executor& ex, const ScriptValue& value) {
  Element* x = as_element(value);
  if (!x) return false;
  if (!as_pattern_graph(x->graph)) {
    x->graph = build_pattern_graph(value);
    if (!as_pattern_graph(x->graph)) return false;
  }
  // Both held for the run: a callback may give the element another body,
  // or drop the last other reference to the element, which its graph
  // does not keep.
  ScriptValue element_value = value;
  ScriptValue graph_value = x->graph;
  const PatternGraph& g = *as_pattern_graph(graph_value);
  MatchState& ms = match_state(ex);
  uint32_t start = ex.position();
  if (const PatternMemo::Entry* hit = ms.memo.find(start, g.serial)) {
    replay_memo(ex, *hit);
    return true;
  }
  if (ms.depth >= MAX_RUN_DEPTH || reentered(ms, g.serial, start)) {
    raise_error("RuntimeError", "XRE1034");
    return false;
  }
  // Nested runs nest on the native stack too, which may be small.
  if (native_recursion_refused()) return false;
  set_captures_open(ms, g);
  TreeNode* stack = as_tree_node(ex.tree());
  int32_t base_length = stack->size();
  ExecutorState saved = ex.save_state();

  int32_t depth = ms.depth++;
  if (ms.visited.size() <= std::size_t(depth)) ms.visited.resize(std::size_t(depth) + 1);
  ms.visited[std::size_t(depth)].clear();
  int32_t outer_low = ms.tree_low_water;
  ms.tree_low_water = INT32_MAX;
  ms.active.emplace_back(g.serial, start);
  ExecutorState end;
  bool ok = search(ex, ms, *x, g, depth, base_length, end);
  ms.active.pop_back();
  --ms.depth;
  bool kept_below = ms.tree_low_water >= base_length;
  ms.tree_low_water = std::min(outer_low, ms.tree_low_water);

  if (!ok) {
    stack->elements.resize(std::min(base_length, stack->size()));
    ex.restore_state(saved);
    return false;
  }
  if (kept_below) {
    ScriptValue values;
    if (stack->size() > base_length)
      values = new_array_from_range(&stack->elements[base_length], &stack->elements[0] + stack->size());
    ms.memo.insert(start, g.serial, end, values);
  }
  ex.restore_state(end);
  return true;
}

bool test_element(Executor& ex, const Element& x) {
  bool result;
  switch (x.type) {
    case Element::TYPE_INVALID:
      result = true;
      break;
    case Element::TYPE_BOS:
      result = ex.at_bos();
      break;
    case Element::TYPE_EOS:
      result = ex.at_eos();
      break;
    case Element::TYPE_BOL:
      result = ex.at_bol();
      break;
    case Element::TYPE_EOL:
      result = ex.at_eol();
      if (result) ex.skip_eol();
      break;
    case Element::TYPE_BACKREF: {
      MatchState& ms = match_state(ex);
      const CaptureRecord* c = ms.find_capture(x.param1);
      result = c && c->end >= 0 && c->end > c->begin && ex.match_span(uint32_t(c->begin), uint32_t(c->end));
      break;
    }
    case Element::TYPE_ANY:
    case Element::TYPE_EQL:
    case Element::TYPE_PRED:
    case Element::TYPE_INT_RANGE:
    case Element::TYPE_FLOAT_RANGE:
    case Element::TYPE_CH_RANGE:
    case Element::TYPE_CH_SET: {
      if (ex.at_eos()) return false;
      ScriptValue v = ex.read();
      result = value_matches(x, v);
      break;
    }
    case Element::TYPE_CALL: {
      if (ex.at_eos()) return false;
      ScriptValue self = ex.value();
      ScriptValue r = call_pattern_function(x.param1, &self, nullptr);
      result = r.truthy() || r.is_undefined();
      break;
    }
    case Element::TYPE_ERROR: {
      int32_t line = ex.line();
      ScriptValue message = call_pattern_function(x.param1, nullptr, &line);
      if (!exception_pending()) ex.append_error_value(message);
      result = true;
      break;
    }
    case Element::TYPE_GREED:
    case Element::TYPE_LOOKAHEAD:
    case Element::TYPE_LOOKBEHIND:
    case Element::TYPE_LEAF:
    case Element::TYPE_NODE:
    case Element::TYPE_DECL:
      result = test_structured(ex, x);
      break;
    default:
      return false;  // structural kinds never reach a test
  }
  return x.inverted ? !result : result;
}

namespace {
// The characters of a pattern that is a plain text (one EQL, or a chain of
// concatenations over EQLs, as a text converts to), in order; false for
// any other pattern. The walk keeps its own stack, as a text makes a chain
// as long as itself, and gives up past the characters a graph could hold:
// a chain that reuses its parts can stand for more text than memory.
bool literal_characters(const Element& x, std::vector<const Element*>& out) {
  std::vector<const Element*> pending{&x};
  while (!pending.empty()) {
    const Element* e = pending.back();
    pending.pop_back();
    if (!e || e->inverted) return false;
    if (e->type == Element::TYPE_EQL) {
      if (out.size() == MAX_PATTERN_CHARACTERS) return false;
      out.push_back(e);
      continue;
    }
    if (e->type != Element::TYPE_CONCAT) return false;
    pending.push_back(as_element(e->param2));
    pending.push_back(as_element(e->param1));
  }
  return true;
}

// The search of `executor_match` for a plain text outside any other run:
// what running its graph at each position would do, without the graph
// machinery. A plain text has no captures, pushes no tree values and calls
// nothing, so the outcome, the spans and the input state are the same.
bool match_literal(Executor& ex, MatchState& ms, const std::vector<const Element*>& text) {
  const ScriptValue& lead = text.front()->param1;
  for (;;) {
    // Most positions differ at their first value: stepping over it is
    // what a failed attempt and its restore would have ended with.
    const ScriptValue& next = ex.peek(0);
    if (exception_pending()) return false;
    if (!next.is_undefined() && !same_value(next, lead)) {
      ex.read();
      if (exception_pending()) return false;
      ms.match_begin = ex.position();
      continue;
    }
    ExecutorState start = ex.save_state();
    bool matched = true;
    for (const Element* c : text) {
      if (ex.at_eos()) {
        matched = false;
        break;
      }
      const ScriptValue& v = ex.read();
      if (exception_pending()) {
        ex.restore_state(start);
        return false;
      }
      if (!same_value(v, c->param1)) {
        matched = false;
        break;
      }
    }
    if (matched) break;
    ex.restore_state(start);
    if (exception_pending() || ex.at_eos()) return false;
    ex.read();
    ms.match_begin = ex.position();
  }
  ms.match_end = ex.position();
  return !ex.has_errors();
}
}  // namespace

bool executor_match(Executor& ex, const ScriptValue& pattern) {
  ScriptValue element = pattern_element(pattern);
  if (!as_element(element)) return false;
  MatchState& ms = match_state(ex);
  ms.prefix_start = ms.match_begin = ex.position();
  if (ms.depth == 0) {
    std::vector<const Element*> text;
    if (literal_characters(*as_element(element), text)) return match_literal(ex, ms, text);
  }
  while (!run_pattern(ex, element)) {
    if (exception_pending() || ex.at_eos()) return false;
    ex.read();
    match_state(ex).match_begin = ex.position();
  }
  match_state(ex).match_end = ex.position();
  return !ex.has_errors();
}

bool executor_parse(Executor& ex, const ScriptValue& pattern) {
  ScriptValue element = pattern_element(pattern);
  if (!as_element(element)) return false;
  return run_pattern(ex, element) && !ex.has_errors();
}
