/*
 * Script members of the pattern classes: Element's fields and constructor, the Xpat builders elem,
 * cap, node and splice_node, Executor's reading, matching and match-result members, and TreeNode's
 * tag, line and children. Each member function unwraps self through as_element,
 * Executor::from_value or as_tree_node without checking. Each is bound together with the matching
 * is_* test and class record. The builders turn a body into an Element with to_element and wrap it
 * in a CAP or NODE element. The capture, prefix and suffix members read begin and end positions
 * from the executor's match_state and turn them into text or value arrays.
 */
#include "runtime/bind/xpat_bindings.h"

#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/vm/error.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/bind/bind_members.h"
#include "runtime/library/map.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/io/stream.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_element.h"
#include "runtime/xpat/xpat_match_state.h"
#include "runtime/xpat/xpat_matcher.h"
#include "runtime/xpat/xpat_script_sources.h"

namespace {
using namespace binding;

// Class records given to bind_member as the owner type of each member; TREE_NODE comes from
// TreeNode's own host_class, not from a class_record_ global.
constexpr HostClassRecord* ELEMENT = &class_record_Element;
constexpr HostClassRecord* EXECUTOR = &class_record_Executor;
constexpr HostClassRecord* STREAM = &class_record_Stream;
constexpr HostClassRecord* TREE_NODE = &TreeNode::host_class;

// --- Element -------------------------------------------------------------------

bool is_element(const ScriptValue& v) { return as_element(v) != nullptr; }
// Dereferences without a check, so v must hold an Element; every binding below pairs this accessor
// with is_element.
Element& element(const ScriptValue& v) { return *as_element(v); }

// Read back as int32_t, but set_type stores only the low byte: setting 300 reads back as 44.
int32_t element_type(const ScriptValue& self) { return element(self).type; }
ScriptValue element_param1(const ScriptValue& self) { return element(self).param1; }
ScriptValue element_param2(const ScriptValue& self) { return element(self).param2; }
int32_t element_param3(const ScriptValue& self) { return element(self).param3; }
// Changing a field keeps a graph already built: patterns are meant to be
// finished before they first run, except a declared element's body.
void element_set_type(const ScriptValue& self, int32_t type) { element(self).type = uint8_t(type); }
void element_set_param1(const ScriptValue& self, const ScriptValue& v) { element(self).param1 = v; }
void element_set_param2(const ScriptValue& self, const ScriptValue& v) { element(self).param2 = v; }
void element_set_param3(const ScriptValue& self, int32_t v) { element(self).param3 = v; }
// Bound as op_com. It builds a new Element with the same type and params and the inverted flag
// flipped, leaving self unchanged. Complementing twice gives a third object equal in fields to the
// first.
ScriptValue element_complement(const ScriptValue& self) {
  const Element& e = element(self);
  return new_element(e.type, e.param1, e.param2, e.param3, !e.inverted);
}
// The class argument is ignored and no inverted flag is passed. bind_element_constructor makes
// type required and defaults param1 and param2 to null and param3 to 0.
ScriptValue make_element(const ScriptValue&, int32_t type, const ScriptValue& param1, const ScriptValue& param2,
                         int32_t param3) {
  return new_element(type, param1, param2, param3);
}

// Returns to_element's result as it is; cap and node check that result with as_element, so it need
// not be an Element.
ScriptValue xpat_elem(const ScriptValue&, const ScriptValue& value) { return to_element(value); }

// The body and name of `cap`, `node` and `splice_node`: the first named
// argument (name: body), else two ordered ones (name, body), else for nodes
// one ordered body without a name. False when the arguments fit none.
bool named_body(const ScriptValue& rest, bool name_optional, ScriptValue& name, ScriptValue& body) {
  // A rest value that is not an Arguments object fits no form.
  const Arguments* a = Arguments::of(rest);
  if (!a) return false;
  // Named form: the slots named[0] and named[1] are taken as name and body; any other named slots
  // are not read. For example, cap(word: body) gives the name word.
  if (a->named_count() > 0) {
    name = a->named[0];
    body = a->named[1];
    return true;
  }
  // Exactly two ordered arguments; three ordered arguments fall through to false.
  if (a->ordered_count() == 2) {
    name = a->ordered[0];
    body = a->ordered[1];
    return true;
  }
  // Only node and splice_node accept a lone body; the name becomes null. cap("x") reaches here
  // with name_optional false and fails.
  if (a->ordered_count() == 1 && name_optional) {
    name = ScriptValue();
    body = a->ordered[0];
    return true;
  }
  return false;
}

// Wrong argument shape raises RuntimeError with its message code and gives null. A body that
// to_element cannot turn into an Element gives null without raising.
ScriptValue xpat_cap(const ScriptValue&, const ScriptValue& rest) {
  ScriptValue name, body;
  if (!named_body(rest, false, name, body)) {
    raise_error("RuntimeError", "XRE1027");
    return null_value;
  }
  ScriptValue inner = to_element(body);
  // The CAP element keeps the body in param1 and the name in param2.
  return as_element(inner) ? new_element(Element::TYPE_CAP, inner, name) : null_value;
}

// Unlike cap, a bad argument shape gives null without raising. below goes into param3 of the NODE
// element.
ScriptValue node_of(const ScriptValue& rest, int32_t below) {
  ScriptValue name, body;
  if (!named_body(rest, true, name, body)) return null_value;
  ScriptValue inner = to_element(body);
  return as_element(inner) ? new_element(Element::TYPE_NODE, inner, name, below) : null_value;
}
ScriptValue xpat_node(const ScriptValue&, const ScriptValue& rest) { return node_of(rest, 0); }
// splice_node takes an integer before the name and body, stored as below; node always stores 0.
ScriptValue xpat_splice_node(const ScriptValue&, int32_t below, const ScriptValue& rest) {
  return node_of(rest, below);
}

// --- Executor -------------------------------------------------------------------

bool is_executor(const ScriptValue& v) { return Executor::from_value(v) != nullptr; }
// Same unchecked dereference as element(); each binding pairs it with is_executor.
Executor& executor(const ScriptValue& v) { return *Executor::from_value(v); }

// Executors made natively (the compiler's) have no class; those made by
// scripts answer as the class they were made from.
ScriptValue with_class(const ScriptValue& made, HostClassRecord* record) {
  // Assumes made holds a ScriptObject. It replaces the object's class with the Class resolved from
  // record.
  static_cast<ScriptObject*>(made.object())->set_class(host_class(record));
  return made;
}

// source defaults to the empty string through bind_executor_constructor.
ScriptValue make_executor(const ScriptValue&, const ScriptValue& source) {
  return with_class(Executor::make(source), &class_record_Executor);
}
ScriptValue make_stream_executor(const ScriptValue&, const ScriptValue& stream, const ScriptValue& name) {
  // The StreamCharSource is created here and handed to StreamExecutor::make; the stream argument
  // must pass the STREAM type check.
  return with_class(StreamExecutor::make(new StreamCharSource(stream), name), &class_record_StreamExecutor);
}
ScriptValue make_iterator_executor(const ScriptValue&, const ScriptValue& iterable, const ScriptValue& name) {
  return with_class(IteratorExecutor::make(new ScriptIteration(iterable), name), &class_record_IteratorExecutor);
}

ScriptValue executor_read(const ScriptValue& self) { return executor(self).read(); }
// n defaults to 0 in the binding.
ScriptValue executor_peek(const ScriptValue& self, int32_t n) { return executor(self).peek(n); }
bool executor_bos(const ScriptValue& self) { return executor(self).at_bos(); }
bool executor_eos(const ScriptValue& self) { return executor(self).at_eos(); }
ScriptValue executor_tree(const ScriptValue& self) { return executor(self).tree(); }

// Null when there are no errors. Otherwise gives an iterator, not an array, over the error texts
// collected in order. Two errors give an iterator that yields two strings.
ScriptValue executor_errors(const ScriptValue& self) {
  Executor& e = executor(self);
  if (!e.has_errors()) return null_value;
  ScriptValue texts = new_array(0);
  for (int32_t i = 0; i < e.error_count(); ++i) array_of(texts)->push_back(e.error(i).text);
  return new_array_iter(texts, false);
}

// An empty vector gets its own branch so that no range is built from the data() of an empty
// vector.
ScriptValue values_array(const std::vector<ScriptValue>& values) {
  if (values.empty()) return new_array(0);
  return new_array_from_range(values.data(), values.data() + values.size());
}

// The input a capture holds, as text or as values: the empty name is the
// whole last match; an unknown name or an open capture is null.
ScriptValue capture_of(Executor& e, const ScriptValue& name, bool as_values) {
  // Defaults to the whole last match, used when the name is the empty string.
  MatchState& ms = match_state(e);
  uint32_t begin = ms.match_begin, end = ms.match_end;
  // Any name that is not a string, or a non-empty string, is looked up as a capture name.
  if (!name.is_string() || string_data_size(name) != 0) {
    const CaptureRecord* c = ms.find_capture(name);
    // A capture that is unknown, still open (end before begin) or has a negative end gives null.
    // Otherwise its signed bounds are cast to unsigned positions.
    if (!c || c->end < c->begin || c->end < 0) return null_value;
    begin = uint32_t(c->begin);
    end = uint32_t(c->end);
  }
  // Text comes from text_between. Values come back as a plain array, unlike prefix_values and
  // suffix_values, which wrap theirs in an iterator.
  return as_values ? values_array(e.values_between(begin, end)) : e.text_between(begin, end);
}

// Bound as op_at with a string key, so e["word"] gives the captured text.
ScriptValue executor_capture_text(const ScriptValue& self, const ScriptValue& name) {
  return capture_of(executor(self), name, false);
}
// Bound as op_call with a string key, so e("word") gives the captured values as an array.
ScriptValue executor_capture_values(const ScriptValue& self, const ScriptValue& name) {
  return capture_of(executor(self), name, true);
}

// Builds a map from each capture name to its text or values, plus the empty-string key for the
// whole match. It gives a pairs iterator over that map. Open captures map to null.
ScriptValue all_captures(const ScriptValue& self, bool as_values) {
  Executor& e = executor(self);
  ScriptValue map = new_map();
  // The whole match goes in first under the empty string.
  map_of(map)->insert(empty_string, capture_of(e, empty_string, as_values));
  // Copied first: reading input for a capture may not run scripts, but the
  // list must not be walked while anything could add to it.
  std::vector<ScriptValue> names;
  for (const CaptureRecord& c : match_state(e).captures) names.push_back(c.name);
  for (const ScriptValue& name : names) map_of(map)->insert(name, capture_of(e, name, as_values));
  return new_map_iter(map, MapIter::PAIRS);
}
ScriptValue executor_captures(const ScriptValue& self) { return all_captures(self, false); }
ScriptValue executor_captures_values(const ScriptValue& self) { return all_captures(self, true); }

// The input between prefix_start and the start of the match.
ScriptValue executor_prefix(const ScriptValue& self) {
  Executor& e = executor(self);
  const MatchState& ms = match_state(e);
  return e.text_between(ms.prefix_start, ms.match_begin);
}
// Everything from the end of the match to the end of the input.
ScriptValue executor_suffix(const ScriptValue& self) {
  Executor& e = executor(self);
  return e.text_to_end(match_state(e).match_end);
}
ScriptValue executor_prefix_values(const ScriptValue& self) {
  Executor& e = executor(self);
  const MatchState& ms = match_state(e);
  // Same bounds as prefix, as values wrapped in a non-owning-flagged array iterator.
  return new_array_iter(values_array(e.values_between(ms.prefix_start, ms.match_begin)), false);
}
ScriptValue executor_suffix_values(const ScriptValue& self) {
  Executor& e = executor(self);
  return new_array_iter(values_array(e.values_to_end(match_state(e).match_end)), false);
}

// Both delegate to the free functions executor_match and executor_parse and give back only their
// boolean result.
bool executor_match_member(const ScriptValue& self, const ScriptValue& pattern) {
  return executor_match(executor(self), pattern);
}
bool executor_parse_member(const ScriptValue& self, const ScriptValue& pattern) {
  return executor_parse(executor(self), pattern);
}

// --- TreeNode ---------------------------------------------------------------------

bool is_tree_node(const ScriptValue& v) { return as_tree_node(v) != nullptr; }
// Unchecked dereference, paired with is_tree_node in every binding.
TreeNode& node(const ScriptValue& v) { return *as_tree_node(v); }

ScriptValue node_tag(const ScriptValue& self) { return node(self).tag; }
void node_set_tag(const ScriptValue& self, const ScriptValue& tag) { node(self).tag = tag; }
int32_t node_lineno(const ScriptValue& self) { return node(self).line; }
void node_set_lineno(const ScriptValue& self, int32_t line) { node(self).line = line; }
// A node is an Array of its children; Array's own members only take arrays,
// so the count is given here.
int32_t node_size(const ScriptValue& self) { return node(self).size(); }
// Index handling, including out-of-range indices, is left to TreeNode::element_at.
ScriptValue node_at(const ScriptValue& self, int32_t i) { return node(self).element_at(i); }
void node_set_at(const ScriptValue& self, int32_t i, const ScriptValue& v) { node(self).set_element_at(i, v); }
}  // namespace

// Besides the accessors, it defines one integer member per element type, numbered 0 to
// TYPE_COUNT-1 and named by element_type_name. Scripts can then pass Element.<name> as the type.
void bind_element_members(Class* k) {
  bind_member<element_type, is_element, ELEMENT>(k, {"type"});
  bind_member<element_set_type, is_element, ELEMENT, INT>(k, {"set_type"});
  bind_member<element_param1, is_element, ELEMENT>(k, {"param1"});
  bind_member<element_set_param1, is_element, ELEMENT, ANY>(k, {"set_param1"});
  bind_member<element_param2, is_element, ELEMENT>(k, {"param2"});
  bind_member<element_set_param2, is_element, ELEMENT, ANY>(k, {"set_param2"});
  bind_member<element_param3, is_element, ELEMENT>(k, {"param3"});
  bind_member<element_set_param3, is_element, ELEMENT, INT>(k, {"set_param3"});
  // op_com makes the complement operator on an Element call element_complement.
  bind_member<element_complement, is_element, ELEMENT>(k, {"op_com"});
  for (int32_t t = 0; t < Element::TYPE_COUNT; ++t)
    k->define_member(ScriptIdentifier(element_type_name(t)), ScriptValue::from_int(t));
}

void bind_element_constructor(Class* k) {
  // Only the type is required; a call with just a type gives params null, null and 0.
  bind_member_constructor<make_element, INT, ANY, ANY, INT>(
      k, {{"param1", null_value}, {"param2", null_value}, {"param3", ScriptValue::from_int(0)}});
}

void bind_xpat_members(Class* k) {
  bind<xpat_elem>(k, "elem");
  // Bound as varargs so that the named and ordered arguments arrive whole as one Arguments value
  // for named_body.
  bind_varargs<xpat_cap>(k, "cap");
  bind_varargs<xpat_node>(k, "node");
  bind_varargs<xpat_splice_node>(k, "splice_node");
}

void bind_executor_members(Class* k) {
  bind_member<executor_read, is_executor, EXECUTOR>(k, {"read"});
  bind_member<executor_peek, is_executor, EXECUTOR, INT>(k, {"peek"}, {{"n", ScriptValue::from_int(0)}});
  bind_member<executor_bos, is_executor, EXECUTOR>(k, {"bos"});
  bind_member<executor_eos, is_executor, EXECUTOR>(k, {"eos"});
  bind_member<executor_tree, is_executor, EXECUTOR>(k, {"tree"});
  bind_member<executor_errors, is_executor, EXECUTOR>(k, {"errors"});
  // Keyed on STRING, so only string subscripts reach the capture lookup.
  bind_member_keyed<executor_capture_text, is_executor, EXECUTOR, STRING>(k, {"op_at"}, STRING);
  bind_member_keyed<executor_capture_values, is_executor, EXECUTOR, STRING>(k, {"op_call"}, STRING);
  bind_member<executor_captures, is_executor, EXECUTOR>(k, {"captures"});
  bind_member<executor_captures_values, is_executor, EXECUTOR>(k, {"captures_values"});
  bind_member<executor_prefix, is_executor, EXECUTOR>(k, {"prefix"});
  bind_member<executor_suffix, is_executor, EXECUTOR>(k, {"suffix"});
  bind_member<executor_prefix_values, is_executor, EXECUTOR>(k, {"prefix_values"});
  bind_member<executor_suffix_values, is_executor, EXECUTOR>(k, {"suffix_values"});
  bind_member<executor_match_member, is_executor, EXECUTOR, ANY>(k, {"match"});
  bind_member<executor_parse_member, is_executor, EXECUTOR, ANY>(k, {"parse"});
}

// An executor made with no source reads the empty string.
void bind_executor_constructor(Class* k) { bind_member_constructor<make_executor, ANY>(k, {{"source", empty_string}}); }
void bind_stream_executor_constructor(Class* k) {
  // The stream is required; source_name defaults to the empty string.
  bind_member_constructor<make_stream_executor, STREAM, ANY>(k, {{"source_name", empty_string}});
}
void bind_iterator_executor_constructor(Class* k) {
  bind_member_constructor<make_iterator_executor, ANY, ANY>(k, {{"source_name", empty_string}});
}

void bind_tree_node_members(Class* k) {
  bind_member<node_tag, is_tree_node, TREE_NODE>(k, {"tag"});
  bind_member<node_set_tag, is_tree_node, TREE_NODE, ANY>(k, {"set_tag"});
  bind_member<node_lineno, is_tree_node, TREE_NODE>(k, {"lineno"});
  bind_member<node_set_lineno, is_tree_node, TREE_NODE, INT>(k, {"set_lineno"});
  // size and length are two names for the same child count.
  bind_member<node_size, is_tree_node, TREE_NODE>(k, {"size", "length"});
  bind_member_keyed<node_at, is_tree_node, TREE_NODE, INT>(k, {"op_at"}, INT);
  // Keyed on INT, so only integer subscripts assign through set_element_at.
  bind_member_keyed<node_set_at, is_tree_node, TREE_NODE, INT, ANY>(k, {"op_set_at"}, INT);
}
