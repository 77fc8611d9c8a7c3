// Building patterns natively and running them on executors over text or
// over lists of values, for the matcher's tests and its benchmark.
#pragma once
#include <string>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/object/class.h"
#include "runtime/iteration/range.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_element.h"
#include "runtime/xpat/xpat_executor.h"
#include "runtime/xpat/xpat_match_state.h"
#include "runtime/xpat/xpat_matcher.h"

namespace xp {
using E = Element;
// el never sets the inverted flag; only inv below does that. Parameters that are left out are
// null, and p3 is 0.
inline ScriptValue el(int32_t type, const ScriptValue& p1 = ScriptValue(), const ScriptValue& p2 = ScriptValue(),
                      int32_t p3 = 0) {
  return new_element(type, p1, p2, p3);
}
// Goes through to_element, so "" becomes EMPTY, one character becomes EQL, and a longer text
// becomes a left-nested chain of CONCAT elements.
inline ScriptValue lit(const char* text) { return to_element(ScriptString(text)); }
inline ScriptValue cat(const ScriptValue& a, const ScriptValue& b) { return el(E::TYPE_CONCAT, a, b); }
inline ScriptValue alt(const ScriptValue& a, const ScriptValue& b) { return el(E::TYPE_OR, a, b); }
// lazy is stored as the third parameter, 1 or 0, just as for plus and opt.
inline ScriptValue star(const ScriptValue& a, bool lazy = false) { return el(E::TYPE_MORE0, a, {}, lazy); }
inline ScriptValue plus(const ScriptValue& a, bool lazy = false) { return el(E::TYPE_MORE1, a, {}, lazy); }
inline ScriptValue opt(const ScriptValue& a, bool lazy = false) { return el(E::TYPE_01, a, {}, lazy); }
inline ScriptValue cap(const char* name, const ScriptValue& a) { return el(E::TYPE_CAP, a, ScriptString(name)); }
inline ScriptValue leaf(const ScriptValue& a) { return el(E::TYPE_LEAF, a); }
// below is how many values under the run's start the node takes in addition, padded with nulls
// when the stack holds fewer.
inline ScriptValue node(const char* tag, const ScriptValue& a, int32_t below = 0) {
  return el(E::TYPE_NODE, a, ScriptString(tag), below);
}
// The argument must already be an element. A new element is made with its type and parameters and
// the opposite inverted flag, so the argument itself is left unchanged.
inline ScriptValue inv(const ScriptValue& a) {
  const Element& e = *as_element(a);
  return new_element(e.type, e.param1, e.param2, e.param3, !e.inverted);
}
inline ScriptValue chars(const char* first, const char* last) {
  return el(E::TYPE_CH_RANGE, new_ch_range(ScriptString(first), ScriptString(last)));
}
// Executors made natively have no class until given one; these answer the
// script members like those scripts make.
inline ScriptValue classed(const ScriptValue& executor, HostClassRecord* record) {
  static_cast<ScriptObject*>(executor.object())->set_class(host_class(record));
  return executor;
}
// The class lets tests send script members such as prefix, suffix and op_at to the executor.
inline ScriptValue text_input(const std::string& text) {
  return classed(StreamExecutor::make_from_text(text, ScriptString("t")), &class_record_StreamExecutor);
}
inline ScriptValue value_input(std::vector<ScriptValue> values) {
  return classed(IteratorExecutor::make(new ValueListIteration(std::move(values)), ScriptString("t")),
                 &class_record_IteratorExecutor);
}
inline std::string str(const ScriptValue& v) { return std::string(string_view_of(v)); }
// The tree stack's values, strings as they are and nodes as tag(children).
inline std::string tree_text(const ScriptValue& v) {
  if (v.is_string()) return str(v);
  if (v.is_null()) return "null";
  if (v.is_int()) return std::to_string(v.int_bits());
  if (const Array* a = array_of(v)) {
    std::string out = "[";
    for (int32_t i = 0; i < a->length(); ++i) out += (i ? " " : "") + tree_text(a->elements[i]);
    return out + "]";
  }
  const TreeNode* n = as_tree_node(v);
  if (!n) return "?";
  // A node whose tag is not a string prints nothing before its "(".
  std::string out = n->tag.is_string() ? str(n->tag) : std::string();
  out += "(";
  for (int32_t i = 0; i < n->size(); ++i) out += (i ? " " : "") + tree_text(n->child(i));
  return out + ")";
}
}  // namespace xp
