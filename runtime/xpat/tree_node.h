// TreeNode: a parse-tree node. An array of children with a tag saying what
// the node is and the source line it was made on. The parser also uses one as
// its growable stack of values, so pushing and folding must be cheap.
#pragma once
#include <cstdint>

#include "runtime/core/host_class.h"
#include "runtime/core/value.h"
#include "runtime/core/value_array.h"
#include "runtime/library/array.h"

// An Array (header, then the elements, which are the node's children) with
// the tag and the line after it, so that every array operation works on a
// node as it does on an array.
struct TreeNode : Array {
  ScriptValue tag;
  int32_t line;

  static const OpsTable ops;
  static HostClassRecord host_class;

  int32_t size() const { return elements.count; }
  void init_int_tag(int32_t tag_value, int32_t line_value);

  // Child i, growing the node with nulls up to i + 1 children; a negative i
  // counts from the end (and gives undefined when it is still out of range).
  const ScriptValue* child_at(int32_t i);
  // i >= 0; grows the node like child_at.
  void set_child_at(int32_t i, const ScriptValue& value);
  // Read-only access without growth: child i, or null when out of range.
  const ScriptValue& child(int32_t i) const { return i >= 0 && i < elements.count ? elements[i] : null_value; }

  // The script-visible element read: negative from the end, out of range
  // raises "XRE1020" and gives undefined.
  const ScriptValue& element_at(int32_t i) const;
  // The script-visible element write; a negative index counts from the end.
  bool set_element_at(int32_t i, const ScriptValue& value);

  // Stack use by the parser.
  void push(const ScriptValue& value) { elements.push_back(value); }
  // The top value (undefined when empty) taken off the stack.
  ScriptValue pop();
  const ScriptValue& top() const { return elements.count ? elements[elements.count - 1] : undefined_value; }
  // Inserts `value` below the top n values.
  void insert_below_top(int32_t n, const ScriptValue& value);

  // Int tag or -1 for any other tag value.
  int32_t int_tag() const { return tag.is_int() ? tag.int_bits() : -1; }
};

// A new empty node: tag null, line 0.
ScriptValue new_tree_node();
// A node with the given tag and line, holding the given children.
ScriptValue new_tree_node(const ScriptValue& tag, int32_t line);
// The node in a value, or null for any other value.
TreeNode* as_tree_node(const ScriptValue& value);
