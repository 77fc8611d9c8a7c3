// PatternGraph: an element compiled into states joined by edges that each
// carry one element to test. State 0 is the start and state 1 the end. The
// structural kinds (concatenation, choice, repetition, option, capture) turn
// into states and empty edges; every other kind becomes one tested edge.
// A graph never holds the element it was built from: an edge that tests
// that element is marked instead, so element and graph make no cycle and
// counting alone frees a pattern nobody keeps (a text used as a pattern
// makes one per call).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/core/script_object.h"

// A graph copies a sub-pattern at every place it is used, so a pattern built
// by reuse (a repetition of a repetition, `p = p >> p` in a loop) can stand
// for more states than memory holds. Past this many states and edges the
// build stops with an error: five times what the largest counted repetition
// of one character needs, and a text of just under half a million
// characters; such a
// graph and its elements take some two hundred megabytes.
constexpr std::size_t MAX_GRAPH_PARTS = 1000000;
// The longest plain text a graph holds: the start and end states, an edge
// per character and a state between each two, 2n + 1 parts in all. A text
// the length check admits is so always built.
constexpr std::size_t MAX_PATTERN_CHARACTERS = (MAX_GRAPH_PARTS - 1) / 2;

struct PatternEdge {
  ScriptValue element;  // null on an empty edge, which always passes
  int32_t target = 0;
  bool tests_owner = false;  // tests the graph's own element (element is null)
};

struct PatternState {
  // In creation order; the edge made first is explored first.
  std::vector<PatternEdge> edges;
  uint8_t capture_flag = 0;  // 0 none, 1 a capture begins here, 2 one ends here
  // The state a repetition returns to: the matcher expands it at most once
  // per position in a run, so an empty-matching body cannot loop.
  bool loop_head = false;
  ScriptValue capture_name;
};

// Never handed to scripts; it is a counted object so that elements can hold
// it and the collector can see the elements on its edges.
struct PatternGraph : ScriptObject {
  std::vector<PatternState> states;
  std::vector<ScriptValue> capture_names;  // in the order met
  // Unique for the life of the process: the memo's key, so that a graph
  // freed and another made at its address can never share entries.
  uint64_t serial = 0;
  // The element being compiled, compared by address only while building.
  const ObjectHeader* owner = nullptr;

  static const OpsTable ops;

  int32_t add_state();
  void add_edge(int32_t from, const ScriptValue& element, int32_t to);
  // False, with the error raised, when the graph would pass MAX_GRAPH_PARTS.
  bool add_element(int32_t from, const ScriptValue& element, int32_t to);
  // Bytes held by the states and edges, for the benchmarks.
  std::size_t memory_bytes() const;

 private:
  std::size_t parts_ = 0;  // states and edges made
};

// A new graph with states 0 and 1 and the element between them; null, with
// the error raised, when the graph would be too large.
ScriptValue build_pattern_graph(const ScriptValue& element);
// Raises the error of a pattern past MAX_GRAPH_PARTS.
void raise_pattern_too_large();
PatternGraph* as_pattern_graph(const ScriptValue& value);
