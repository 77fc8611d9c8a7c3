/*
 * Gives TreeNode its object hooks and its child and stack accessors. The ops table routes freeing,
 * member release and collector visits through the node's element array and tag. new_tree_node
 * takes raw memory, stamps the ops, then constructs the array and tag in place before adopting the
 * pointer. child_at and set_child_at grow the node on demand, element_at and set_element_at raise
 * "XRE1020" instead, and pop and insert_below_top serve the parser's stack.
 */
#include "runtime/xpat/tree_node.h"

#include "runtime/vm/error.h"
#include "runtime/core/memory.h"

HostClassRecord TreeNode::host_class;

namespace {
void tree_node_free(ObjectHeader* object) {
  // The memory came from runtime_alloc, so the destructor is run by hand and the block is returned
  // with the node's size.
  static_cast<TreeNode*>(object)->~TreeNode();
  runtime_free(object, sizeof(TreeNode));
}
void tree_node_visit(ObjectHeader* object, int delta) {
  auto* node = static_cast<TreeNode*>(object);
  node->elements.visit(delta);
  gc_visit_value(delta, node->tag);
}
void tree_node_release(ObjectHeader* object) {
  auto* node = static_cast<TreeNode*>(object);
  // Drops the references the node holds but leaves the node allocated; freeing is tree_node_free's
  // job.
  node->elements.clear();
  node->tag.reset();
}
constexpr OpsTable make_tree_node_ops() {
  OpsTable t = make_ops_table(&TreeNode::host_class, TYPE_TREE_NODE, sizeof(TreeNode), true, tree_node_free);
  t.release_members = tree_node_release;
  t.visit_children = tree_node_visit;
  return t;
}
}  // namespace

const OpsTable TreeNode::ops = make_tree_node_ops();

ScriptValue new_tree_node() { return new_tree_node(null_value, 0); }

ScriptValue new_tree_node(const ScriptValue& tag, int32_t line) {
  auto* node = static_cast<TreeNode*>(runtime_alloc(sizeof(TreeNode)));
  node->init_typed(&TreeNode::ops);
  // runtime_alloc returns raw memory, so the array and tag must be constructed in place before
  // anything assigns to them.
  new (&node->elements) ValueArray();
  new (&node->tag) ScriptValue(tag);
  node->line = line;
  return ScriptValue::adopt(node);
}

TreeNode* as_tree_node(const ScriptValue& value) {
  return value.type() == TYPE_TREE_NODE ? value.as_pointer<TreeNode>() : nullptr;
}

void TreeNode::init_int_tag(int32_t tag_value, int32_t line_value) {
  tag = ScriptValue::from_int(tag_value);
  line = line_value;
}

const ScriptValue* TreeNode::child_at(int32_t i) {
  if (i < 0) {
    // With 3 children, i = -1 gives index 2, while i = -4 stays at -1 and yields undefined without
    // growing.
    i += elements.count;
    if (i < 0) return &undefined_value;
  }
  // With 2 children, child_at(5) resizes to 6, padding indices 2 to 5 with null.
  if (i >= elements.count) elements.resize(i + 1);
  return &elements[i];
}

void TreeNode::set_child_at(int32_t i, const ScriptValue& value) {
  if (i < 0) return;
  if (i >= elements.count) {
    // Copied first because resize may move the storage that `value` refers to; take then moves the
    // copy into place.
    ScriptValue copy = value;  // the value may live in the storage that grows
    elements.resize(i + 1);
    elements[i].take(copy);
    return;
  }
  elements[i] = value;
}

const ScriptValue& TreeNode::element_at(int32_t i) const {
  int32_t k = i < 0 ? i + elements.count : i;
  if (k < 0 || k >= elements.count) {
    raise_error("RuntimeError", "XRE1020");
    return undefined_value;
  }
  return elements[k];
}

bool TreeNode::set_element_at(int32_t i, const ScriptValue& value) {
  int32_t k = i < 0 ? i + elements.count : i;
  if (k < 0 || k >= elements.count) {
    raise_error("RuntimeError", "XRE1020");
    return false;
  }
  elements[k] = value;
  return true;
}

ScriptValue TreeNode::pop() {
  if (elements.count == 0) return undefined_value;
  ScriptValue result;
  // The top value is moved out before the shrink, so resize drops an already emptied slot.
  result.take(elements[elements.count - 1]);
  elements.resize(elements.count - 1);
  return result;
}

void TreeNode::insert_below_top(int32_t n, const ScriptValue& value) {
  ScriptValue copy = value;
  // With 5 values and n = 2, at is 3: after growing, slots 4 and 5 receive the old 3 and 4, and
  // value goes in slot 3. An n above the count clamps to the bottom.
  int32_t at = elements.count - n;
  if (at < 0) at = 0;
  elements.grow_by(1);
  // Values hold no pointers into themselves, so sliding them up bitwise
  // moves their references with them.
  for (int32_t i = elements.count - 1; i > at; --i) {
    elements[i].copy_bits(elements[i - 1]);
  }
  elements[at].copy_bits(copy);
  // The array now owns copy's reference, so copy is overwritten with null so that its destructor
  // releases nothing.
  copy.copy_bits(null_value);
}
