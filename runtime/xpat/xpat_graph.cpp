#include "runtime/xpat/xpat_graph.h"

#include <new>
#include <string>
#include <vector>

#include "runtime/core/memory.h"
#include "runtime/vm/error.h"
#include "runtime/xpat/xpat_element.h"

namespace {
uint64_t next_serial = 1;

void free_graph(ObjectHeader* object) {
  static_cast<PatternGraph*>(object)->~PatternGraph();
  runtime_free(object, sizeof(PatternGraph));
}
void release_graph(ObjectHeader* object) {
  auto* g = static_cast<PatternGraph*>(object);
  g->states.clear();
  g->capture_names.clear();
}
void visit_graph(ObjectHeader* object, int delta) {
  auto* g = static_cast<PatternGraph*>(object);
  g->visit_references(delta);
  for (const PatternState& s : g->states) {
    gc_visit_value(delta, s.capture_name);
    for (const PatternEdge& e : s.edges) gc_visit_value(delta, e.element);
  }
  for (const ScriptValue& name : g->capture_names) gc_visit_value(delta, name);
}
constexpr OpsTable make_graph_ops() {
  OpsTable t = make_ops_table(nullptr, 0, sizeof(PatternGraph), true, free_graph);
  t.release_members = release_graph;
  t.visit_children = visit_graph;
  return t;
}
}  // namespace

const OpsTable PatternGraph::ops = make_graph_ops();

PatternGraph* as_pattern_graph(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &PatternGraph::ops) return nullptr;
  return static_cast<PatternGraph*>(value.object());
}

int32_t PatternGraph::add_state() {
  ++parts_;
  states.emplace_back();
  return int32_t(states.size() - 1);
}

void PatternGraph::add_edge(int32_t from, const ScriptValue& element, int32_t to) {
  ++parts_;
  if (element.type() == TYPE_OBJECT && element.object() == owner) {
    states[std::size_t(from)].edges.push_back({ScriptValue(), to, true});
    return;
  }
  states[std::size_t(from)].edges.push_back({element, to});
}

// The order in which edges are made is the order of preference: a choice
// prefers its left side, greedy repetition one more round, lazy repetition
// stopping. A structural element whose parts are not elements adds nothing,
// so the path through it fails.
//
// A script can nest elements as deep as it likes (a counted repetition is a
// chain of one concatenation per count), so the walk keeps its own stack
// instead of the native one: each element's parts (sub-elements and edges)
// are stacked last first, so they are made in the order a recursive walk
// would make them, and so are the edges, whatever the depth. One element
// adds at most four states and edges before the size is checked again.
bool PatternGraph::add_element(int32_t from, const ScriptValue& element, int32_t to) {
  struct Part {
    bool edge;
    int32_t a;
    ScriptValue value;
    int32_t b;
  };
  std::vector<Part> pending{{false, from, element, to}};
  const ScriptValue empty;
  while (!pending.empty()) {
    if (parts_ > MAX_GRAPH_PARTS) {
      raise_pattern_too_large();
      return false;
    }
    Part part = std::move(pending.back());
    pending.pop_back();
    if (part.edge) {
      add_edge(part.a, part.value, part.b);
      continue;
    }
    const Element* x = as_element(part.value);
    if (!x) continue;
    const int32_t a = part.a, b = part.b;
    Part parts[4];
    int count = 0;
    auto then_element = [&](int32_t s, const ScriptValue& value, int32_t t) { parts[count++] = {false, s, value, t}; };
    auto then_edge = [&](int32_t s, const ScriptValue& value, int32_t t) { parts[count++] = {true, s, value, t}; };
    bool lazy = x->param3 == 1;
    switch (x->type) {
      case Element::TYPE_CONCAT: {
        int32_t d = add_state();
        then_element(a, x->param1, d);
        then_element(d, x->param2, b);
        break;
      }
      case Element::TYPE_OR: {
        int32_t d = add_state();
        then_element(a, x->param1, b);
        then_edge(a, empty, d);
        then_element(d, x->param2, b);
        break;
      }
      case Element::TYPE_01:
        if (lazy) then_edge(a, empty, b);
        then_element(a, x->param1, b);
        if (!lazy) then_edge(a, empty, b);
        break;
      case Element::TYPE_MORE0:
      case Element::TYPE_MORE1: {
        bool zero = x->type == Element::TYPE_MORE0;
        int32_t d = add_state();
        int32_t e = add_state();
        states[std::size_t(d)].loop_head = true;
        if (lazy) {
          if (zero) add_edge(a, empty, b);
          add_edge(a, empty, d);
          add_edge(e, empty, b);
          add_edge(e, empty, d);
        } else {
          add_edge(a, empty, d);
          if (zero) add_edge(a, empty, b);
          add_edge(e, empty, d);
          add_edge(e, empty, b);
        }
        then_element(d, x->param1, e);
        break;
      }
      case Element::TYPE_EMPTY:
        add_edge(a, empty, b);
        break;
      case Element::TYPE_CAP: {
        int32_t s = add_state();
        int32_t t = add_state();
        states[std::size_t(s)].capture_flag = 1;
        states[std::size_t(s)].capture_name = x->param2;
        states[std::size_t(t)].capture_flag = 2;
        states[std::size_t(t)].capture_name = x->param2;
        capture_names.push_back(x->param2);
        add_edge(a, empty, s);
        then_element(s, x->param1, t);
        then_edge(t, empty, b);
        break;
      }
      default:
        add_edge(a, part.value, b);
        break;
    }
    while (count > 0) pending.push_back(std::move(parts[--count]));
  }
  if (parts_ <= MAX_GRAPH_PARTS) return true;
  raise_pattern_too_large();
  return false;
}

void raise_pattern_too_large() {
  static const std::string message = "pattern too large: its graph passes " + std::to_string(MAX_GRAPH_PARTS) +
                                     " states and edges (a sub-pattern counts again at every place it is used)";
  raise_runtime_error_text(message);
}

std::size_t PatternGraph::memory_bytes() const {
  std::size_t bytes = sizeof(PatternGraph) + states.capacity() * sizeof(PatternState);
  for (const PatternState& s : states) bytes += s.edges.capacity() * sizeof(PatternEdge);
  return bytes;
}

ScriptValue build_pattern_graph(const ScriptValue& element) {
  auto* g = new (runtime_alloc(sizeof(PatternGraph))) PatternGraph();
  g->init(&PatternGraph::ops, nullptr);
  g->serial = next_serial++;
  ScriptValue graph = ScriptValue::adopt(g);
  g->add_state();
  g->add_state();
  g->owner = element.type() == TYPE_OBJECT ? element.object() : nullptr;
  bool built = g->add_element(0, element, 1);
  g->owner = nullptr;
  return built ? graph : ScriptValue();
}
