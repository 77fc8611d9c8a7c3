// Number constants that a loop reads as operands, loaded into registers once
// before the loop instead of on every round, and the bound that decides
// whether the registers for them can be spared.
#include <algorithm>

#include "compiler/code_generator.h"
#include "compiler/tree_tags.h"
#include "runtime/core/native_stack.h"
#include "runtime/xpat/tree_node.h"

namespace {
// Children read through operand_register, where a constant's register can
// stand in for loading it: both sides of an operator or comparison, the
// value of a compound assignment, an index.
bool is_operand_child(int32_t parent, int32_t i) {
  if (parent >= TAG_ADD && parent <= TAG_NOT_IS) return true;
  if (parent >= TAG_ADD_ASSIGN && parent <= TAG_USHR_ASSIGN) return i == 1;
  return parent == TAG_AT && i == 1;
}

// A small Int that + and - or a comparison hold in the instruction itself
// (as comparison_branch and the operator code choose) needs no register.
bool held_in_instruction(const TreeNode* parent, int32_t i) {
  int32_t tag = parent->int_tag(), small = 0;
  if (!small_int_literal(parent->child(i), &small)) return false;
  if (tag == TAG_ADD || tag == TAG_SUB || tag == TAG_EQ || tag == TAG_NE) return i == 1;
  if (tag < TAG_LT || tag > TAG_GE) return false;
  return i == 1 || !small_int_literal(parent->child(1), &small);
}

// Functions and classes have registers of their own.
bool has_own_registers(int32_t tag) { return tag == TAG_FUN || tag == TAG_CLASS; }

void collect(const ScriptValue& node, std::vector<ScriptValue>& found) {
  const TreeNode* n = as_tree_node(node);
  // Too deep a tree fails generation (CodeGenerator::stack_exhausted).
  if (!n || has_own_registers(n->int_tag()) || native_stack_exhausted()) return;
  for (int32_t i = 0; i < n->size(); ++i) {
    const ScriptValue& child = n->child(i);
    if (is_operand_child(n->int_tag(), i) && tag_of(child) == TAG_NUMBER) {
      if (held_in_instruction(n, i)) continue;
      const ScriptValue& value = child_of(child, 0);
      bool known = false;
      for (const ScriptValue& v : found) known = known || ScriptValue::raw_equal(v, value);
      if (!known) found.push_back(value);
    } else {
      collect(child, found);
    }
  }
}
}  // namespace

std::vector<ScriptValue> loop_operand_constants(std::initializer_list<ScriptValue> parts) {
  std::vector<ScriptValue> found;
  for (const ScriptValue& part : parts) collect(part, found);
  return found;
}

// Generous on purpose: a node may hold a register for each child's value
// and a few for its own work while its children's values wait; parts of a
// statement that run one after another (a block's statements, a loop's or
// an if's parts) reuse the same registers, a loop's constants aside.
int32_t register_demand(const ScriptValue& node) {
  constexpr int32_t OWN = 4;
  constexpr int32_t LOOP_CONSTANTS = 8;
  const TreeNode* n = as_tree_node(node);
  if (!n || native_stack_exhausted()) return 0;
  int32_t tag = n->int_tag();
  if (tag == TAG_FUN) return OWN;
  // A block's statements are the children of its one list.
  const TreeNode* parts = tag == TAG_BLOCK ? as_tree_node(n->child(0)) : n;
  if (!parts) return OWN;
  bool in_turn = tag == TAG_BLOCK || tag == TAG_LOOP || tag == TAG_IF || tag == TAG_TRY;
  int32_t children = 0;
  for (int32_t i = 0; i < parts->size(); ++i) {
    int32_t child = register_demand(parts->child(i));
    if (in_turn)
      children = std::max(children, child);
    else
      children += child + 1;
  }
  return OWN + children + (tag == TAG_LOOP ? LOOP_CONSTANTS : 0);
}
