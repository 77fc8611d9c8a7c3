// Statement code generation: return, throw, assert, try with catch and
// finally, the catch expression, if, loops with else and nobreak, break and
// continue, assignments and definitions (single and multiple), blocks and
// switch. Every statement starts from first free register 0.
#include <algorithm>
#include <vector>

#include "compiler/code_generator.h"
#include "compiler/tree_tags.h"
#include "runtime/code/code.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"

namespace {
// Views the handler table as HandlerRecord entries and returns the one at index, which comes from
// append_handler. Callers look the entry up again for each position they set.
HandlerRecord& handler_at(Code* code, int32_t index) { return code->handlers.as<HandlerRecord>()[index]; }

// Appends a zeroed HandlerRecord and returns its index, the new count minus one. Its catch,
// finally and end positions are filled in later, once code_length() reaches those points.
int32_t append_handler(Code* code) {
  HandlerRecord empty{};
  code->handlers.push_back(&empty);
  return code->handlers.count - 1;
}

// Whether the tree reads the variable `name` anywhere. A chain read by a
// loop (`y + 1 + 1 ...`) is as deep as it is long: a tree too deep for the
// native stack fails the unit, whatever the answer.
bool mentions_name(CodeGenerator& g, const ScriptValue& value, const ScriptValue& name) {
  // Values that are not tree nodes, such as constants, never count as a mention. When the native
  // stack is exhausted the answer is false and stack_exhausted records the failure.
  const TreeNode* node = as_tree_node(value);
  if (!node || g.stack_exhausted(node->line)) return false;
  if (node->int_tag() == TAG_NAME) return ScriptValue::raw_equal(node->child(0), name);
  for (int32_t i = 0; i < node->size(); ++i)
    if (mentions_name(g, node->child(i), name)) return true;
  return false;
}

// Whether a break or continue in the statement can leave it: one outside
// every loop of the statement, or one naming a label that none of them has.
// Nested functions and classes have loops of their own.
bool leaves_statement(CodeGenerator& g, const ScriptValue& value, std::vector<ScriptValue>& labels, int32_t loops) {
  const TreeNode* node = as_tree_node(value);
  if (!node || g.stack_exhausted(node->line)) return false;
  int32_t tag = node->int_tag();
  if (tag == TAG_FUN || tag == TAG_CLASS) return false;
  if (tag == TAG_BREAK || tag == TAG_CONTINUE) {
    const ScriptValue& label = node->child(0);
    // An unlabelled jump leaves only when no loop of the statement encloses it: a `break` directly
    // in the statement leaves, but one inside a nested loop's body does not.
    if (!label.truthy()) return loops == 0;
    // A labelled jump leaves unless some loop between it and the statement, however deep, carries
    // a raw-equal label.
    return std::none_of(labels.begin(), labels.end(),
                        [&](const ScriptValue& l) { return ScriptValue::raw_equal(l, label); });
  }
  if (tag != TAG_LOOP) {
    for (int32_t i = 0; i < node->size(); ++i)
      if (leaves_statement(g, node->child(i), labels, loops)) return true;
    return false;
  }
  // The loop covers its first five children; its else and nobreak parts
  // run outside it.
  labels.push_back(node->child(0));
  // Children 1 to 4 are searched with this loop's label pushed and one more loop counted. The
  // label is popped before children 5 onward, so a break there is judged against the loops around
  // this one.
  bool leaves = false;
  for (int32_t i = 1; i < 5 && !leaves; ++i) leaves = leaves_statement(g, node->child(i), labels, loops + 1);
  labels.pop_back();
  for (int32_t i = 5; i < node->size() && !leaves; ++i) leaves = leaves_statement(g, node->child(i), labels, loops);
  return leaves;
}

// Starts with no labels and no loops, so any break or continue not caught by a loop inside the
// statement counts. generate_try asks this of its finally part.
bool jumps_out_of(CodeGenerator& g, const ScriptValue& statement) {
  std::vector<ScriptValue> labels;
  return leaves_statement(g, statement, labels, 0);
}

// Indexed by tag - TAG_EQ, so the twelve comparison tags must be consecutive from TAG_EQ in the
// order of the strings. Each format takes four arguments: first text, left operand, right operand,
// second text.
const char* assert_format(int32_t tag) {
  static const char* const formats[12] = {
      "%s : ![%s == %s] : %s",  "%s : ![%s !=  %s] : %s",  "%s : ![%s <  %s] : %s",   "%s : ![%s <=  %s] : %s",
      "%s : ![%s >  %s] : %s",  "%s : ![%s >=  %s] : %s",  "%s : ![%s ===  %s] : %s", "%s : ![%s !==  %s] : %s",
      "%s : ![%s in  %s] : %s", "%s : ![%s !in  %s] : %s", "%s : ![%s is  %s] : %s",  "%s : ![%s !is  %s] : %s",
  };
  return formats[tag - TAG_EQ];
}
}  // namespace

// Dispatches one statement by tag, and every case returns 0. dst is used only by throw: the value
// goes to dst, then onto the value stack, where OP_RAISE takes it.
int32_t CodeGenerator::generate_statement_node(const TreeNode* node, int32_t tag, int32_t ff, int32_t dst) {
  switch (tag) {
    case TAG_RETURN:
      generate_return(node, ff);
      return 0;
    case TAG_THROW:
      generate_value(node->child(0), dst);
      emit_stack_push(dst);
      emit(OP_RAISE, {});
      return 0;
    case TAG_ASSERT:
      generate_assert(node, ff);
      return 0;
    case TAG_TRY:
      generate_try(node, ff);
      return 0;
    case TAG_IF:
      generate_if(node, ff);
      return 0;
    case TAG_LOOP:
      generate_loop(node, ff);
      return 0;
    case TAG_BREAK:
      generate_jump_out(node, true);
      return 0;
    case TAG_CONTINUE:
      generate_jump_out(node, false);
      return 0;
    case TAG_ASSIGN:
      generate_assign(node, ff, 0);
      return 0;
    case TAG_DEFINE:
      generate_define(node, ff);
      return 0;
    case TAG_MULTI_ASSIGN:
      generate_multi(node, ff, false);
      return 0;
    case TAG_MULTI_DEFINE:
      generate_multi(node, ff, true);
      return 0;
    case TAG_SWITCH:
      generate_switch(node, ff);
      return 0;
    case TAG_BLOCK:
    // Child 0 is the statement list and may be null. Its statements run between enter_block and
    // leave_block, so the scope closes after the last one.
    case TAG_TOPLEVEL: {
      enter_block(node);
      const TreeNode* list = as_tree_node(node->child(0));
      for (int32_t i = 0; list && i < list->size(); ++i) generate_statement(list->child(i));
      leave_block();
      return 0;
    }
    // An unknown tag reports XCE1001 and emits no code.
    default:
      report("XCE1001");
      return 0;
  }
}

// Returned values wait on the value stack while finally parts run, so what
// a finally part leaves in the registers cannot change them.
void CodeGenerator::generate_return(const TreeNode* node, int32_t ff) {
  const TreeNode* values = as_tree_node(node->child(0));
  // A missing value list counts as zero values, so a bare return emits OP_RETURN_VALUES with count
  // 0.
  int32_t count = values ? values->size() : 0;
  if (count == 1) {
    generate_return_value(values->child(0), ff);
    return;
  }
  // Two or more values go to consecutive registers from ff. A count above 255 reports XCE1022, but
  // the code is still emitted.
  for (int32_t i = 0; i < count; ++i) generate_value(values->child(i), ff + i);
  if (count > 255) report("XCE1022");
  leave_scopes_to(function_state().entry_depth + 1, 0, ff, count);
  emit(OP_RETURN_VALUES, {sb(1, ff), ub(2, count)});
}

// return c ? a : b returns from each arm, so neither arm's value moves
// through a shared register and a jump. A variable returns from its own
// register when leaving the function runs no code that could change it.
void CodeGenerator::generate_return_value(const ScriptValue& value, int32_t ff) {
  int32_t depth = function_state().entry_depth + 1;
  const TreeNode* n = as_tree_node(value);
  // Checked at every level, because nested conditional arms recurse once per level.
  if (stack_exhausted(n ? n->line : 0)) return;
  // Each arm ends in its own OP_RETURN_VALUES, so the then arm needs no jump over the else arm.
  // For example, `return a ? b : c ? d : e` emits three returns.
  if (tag_of(value) == TAG_COND) {
    int32_t then_label = new_label(), else_label = new_label();
    branch_on(child_of(value, 0), then_label, else_label, ff);
    place_label(then_label);
    generate_return_value(child_of(value, 1), ff);
    place_label(else_label);
    generate_return_value(child_of(value, 2), ff);
    return;
  }
  int32_t first = ff;
  // A variable is returned from its own register only when leaves_without_code allows it.
  // Otherwise, or when the name has no register, the value is generated into ff.
  if (tag_of(value) == TAG_NAME && leaves_without_code(depth)) {
    Resolution r = resolve_name(child_of(value, 0), false);
    if (r.found() && r.in_register()) first = r.reg;
  }
  if (first == ff) generate_value(value, ff);
  leave_scopes_to(depth, 0, first, 1);
  emit(OP_RETURN_VALUES, {sb(1, first), ub(2, 1)});
}

void CodeGenerator::generate_jump_out(const TreeNode* node, bool is_break) {
  const ScriptValue& label = node->child(0);
  std::vector<LoopRecord>& loops = function_state().loops;
  const LoopRecord* found = nullptr;
  // Searches from the innermost loop outward. An unlabelled jump takes the innermost loop, a
  // labelled one the nearest loop with a raw-equal label.
  for (auto it = loops.rbegin(); it != loops.rend(); ++it) {
    if (!label.truthy() || ScriptValue::raw_equal(it->label, label)) {
      found = &*it;
      break;
    }
  }
  // With no matching loop, XCE1006 is reported and nothing is emitted.
  if (!found) {
    report("XCE1006");
    return;
  }
  LoopRecord loop = *found;
  // Leaves scopes and finally records down to the depth and finals count saved when the loop
  // began, keeping no values (count 0), before jumping to the break or continue label.
  leave_scopes_to(loop.depth, loop.finally_count, function_state().statement_base, 0);
  emit_jump(is_break ? loop.break_label : loop.continue_label);
}

void CodeGenerator::generate_assert(const TreeNode* node, int32_t ff) {
  // The fixup points the debug-off branch at skip, so with debugging off none of the assert's code
  // runs.
  int32_t skip = new_label();
  add_label_fixup(2, skip);
  emit(OP_BRANCH_IF_DEBUG_OFF, {sw(1, 0)});
  const ScriptValue& expression = node->child(0);
  int32_t tag = tag_of(expression);
  // A missing text becomes the empty string constant, so the format always gets all its arguments.
  auto text_into = [&](const ScriptValue& text, int32_t reg) {
    if (text.truthy())
      generate_value(text, reg);
    else
      emit(OP_LOAD_CONST, {sb(1, reg), uw(1, constant_index(empty_string))});
  };
  // Both operands are kept for the report. A comparison directly inside either side reports
  // XCE1025.
  if (is_comparison_tag(tag)) {
    if (is_comparison_tag(tag_of(child_of(expression, 0))) || is_comparison_tag(tag_of(child_of(expression, 1))))
      report("XCE1025");
    // b is reserved below the operands and later receives the call result that OP_CHECK_ASSERT
    // checks.
    int32_t b = ff++;
    int32_t lhs = operand_register(child_of(expression, 0), ff);
    int32_t rhs = operand_register(child_of(expression, 1), ff);
    int32_t failed = new_label();
    emit_compare_branch(tag, b, lhs, rhs, skip, failed, ff);
    place_label(failed);
    // After a failed comparison, special value 2 is loaded into b and tested. The report call runs
    // only when that branch does not go to skip.
    emit_load_special(b, 2);
    int32_t report_label = new_label();
    emit_branch(b, skip, report_label);
    place_label(report_label);
    int32_t l = ff;
    emit(OP_LOAD_CONST, {sb(1, l), uw(1, constant_index(ScriptString::make(assert_format(tag))))});
    text_into(node->child(1), l + 1);
    emit_move(l + 2, lhs);
    emit_move(l + 3, rhs);
    text_into(node->child(2), l + 4);
    // Calls the format in l with the four arguments l+1 to l+4 and puts the result in b.
    emit(OP_CALL_VALUE_EXT, {sb(1, b), ub(2, 1), sb(3, l), sb(4, 0), sb(5, l + 1), ub(6, 4), ub(7, 0), ub(8, 0)});
    emit(OP_CHECK_ASSERT, {sb(1, b)});
  } else if (expression.truthy()) {
    int32_t first_free = ff;
    int32_t c = operand_register(expression, ff);
    int32_t failed = new_label();
    emit_branch(c, skip, failed);
    place_label(failed);
    int32_t l = ff;
    // The message must not land in a variable that the condition read.
    int32_t result = c >= first_free ? c : l;
    emit(OP_LOAD_CONST, {sb(1, l), uw(1, constant_index(ScriptString::make("%s : %s")))});
    text_into(node->child(1), l + 1);
    text_into(node->child(2), l + 2);
    emit(OP_CALL_VALUE_EXT, {sb(1, result), ub(2, 1), sb(3, l), sb(4, 0), sb(5, l + 1), ub(6, 2), ub(7, 0), ub(8, 0)});
    emit(OP_CHECK_ASSERT, {sb(1, result)});
  } else {
    int32_t k = ff;
    emit(OP_LOAD_CONST, {sb(1, k + 1), uw(1, constant_index(ScriptString::make("%s : %s")))});
    text_into(node->child(1), k + 2);
    text_into(node->child(2), k + 3);
    emit(OP_CALL_VALUE_EXT, {sb(1, k), ub(2, 1), sb(3, k + 1), sb(4, 0), sb(5, k + 2), ub(6, 2), ub(7, 0), ub(8, 0)});
    emit(OP_CHECK_ASSERT, {sb(1, k)});
  }
  place_label(skip);
}

// A FinallyRecord is live exactly while its handler is on the machine's try
// stack: the try body's until its leave_try, the catch body's likewise, and
// none while the finally part runs (but a FINALLY one with a fixed entry).
void CodeGenerator::generate_try(const TreeNode* node, int32_t ff) {
  FunctionState& state = function_state();
  // A try is fixed when it sits inside a fixed try or when its finally part can break or continue
  // out. The counter rises before any part is generated, so every try nested in this one is fixed
  // too.
  bool fixed = state.fixed_entry_tries > 0 || jumps_out_of(*this, node->child(3));
  state.fixed_entry_tries += fixed ? 1 : 0;
  int32_t finally_label = new_label(), end_label = new_label();
  int32_t j = append_handler(code_);
  emit(OP_ENTER_TRY, {uw(1, j)});
  state.finals.push_back({scope_depth(), finally_label, TryPart::BODY, fixed});
  generate_statement(node->child(0));
  state.finals.pop_back();
  // On normal completion a fixed try first pushes ff, then end_label as a return position. The
  // OP_POP_RETURN after the finally part resumes there.
  if (fixed) emit_stack_push(ff);
  emit_push_return(end_label);
  emit(OP_LEAVE_TRY, {});
  if (node->child(2).truthy()) {
    // The catch part starts right after the body's OP_LEAVE_TRY, and handler j points there.
    handler_at(code_, j).catch_position = uint32_t(code_length());
    // A fixed entry takes the exception and drops the resume position
    // (end_label) before the catch body's own try begins.
    if (fixed) {
      emit_stack_pop(ff);
      emit_stack_pop(ff + 1);
    }
    // The catch body gets its own handler i. Its finally and end positions are both the point
    // after its OP_LEAVE_TRY, where the finally part begins.
    int32_t i = append_handler(code_);
    emit(OP_ENTER_TRY, {uw(1, i)});
    state.finals.push_back({scope_depth(), finally_label, TryPart::CATCH, fixed});
    enter_block(node);
    current_scope()->outer_access = 1;
    // Without a fixed entry, the exception is popped into ff only after handler i is entered, then
    // stored into the catch variable.
    if (!fixed) emit_stack_pop(ff);
    store_variable(ff, node->child(1));
    generate_statement(node->child(2));
    leave_block();
    if (fixed) {
      emit_stack_push(ff);
      emit_push_return(end_label);
    }
    emit(OP_LEAVE_TRY, {});
    state.finals.pop_back();
    handler_at(code_, i).finally_position = uint32_t(code_length());
    handler_at(code_, i).end_position = uint32_t(code_length());
  }
  // finally_label and handler j's finally position mark the same point, reached by falling through
  // from the body or the catch part.
  place_label(finally_label);
  handler_at(code_, j).finally_position = uint32_t(code_length());
  // Only a fixed try keeps a FINALLY record while its finally part is generated.
  if (fixed) state.finals.push_back({scope_depth(), finally_label, TryPart::FINALLY, true});
  generate_statement(node->child(3));
  if (fixed) state.finals.pop_back();
  emit(OP_POP_RETURN, {});
  place_label(end_label);
  handler_at(code_, j).end_position = uint32_t(code_length());
  // Pops the ff value pushed on the fixed path and lowers the counter raised on entry, keeping it
  // balanced.
  if (fixed) {
    emit_stack_pop(ff);
    --state.fixed_entry_tries;
  }
}

// Computes child 0 into dst under handler j. The catch part binds the exception to child 1 and
// computes child 2. Always returns 1.
int32_t CodeGenerator::generate_catch_value(const TreeNode* node, int32_t ff, int32_t dst) {
  int32_t done = new_label();
  int32_t j = append_handler(code_);
  emit(OP_ENTER_TRY, {uw(1, j)});
  generate_into(node->child(0), ff, dst, 1);
  emit(OP_LEAVE_TRY, {});
  handler_at(code_, j).catch_position = uint32_t(code_length());
  enter_block(node);
  // The first pop puts the exception into ff, which is stored in the catch variable. The second
  // pop overwrites ff with the next stack value.
  emit_stack_pop(ff);
  store_variable(ff, node->child(1));
  emit_stack_pop(ff);
  // Child 2 is computed into ff with ff + 1 free, crosses leave_block on the value stack, and then
  // lands in dst.
  generate_into(node->child(2), ff + 1, ff, 1);
  emit_stack_push(ff);
  leave_block();
  emit_stack_pop(dst);
  place_label(done);
  // The finally and end positions coincide, so this handler runs no finally code.
  handler_at(code_, j).finally_position = uint32_t(code_length());
  handler_at(code_, j).end_position = uint32_t(code_length());
  return 1;
}

// if (x: e) and switch (x: e): the value goes straight into x's register
// and x is the condition; when x was dropped as unused, e is.
ScriptValue CodeGenerator::prepare_define_condition(const ScriptValue& condition, int32_t ff) {
  // Anything other than a define of a plain name is returned unchanged as the condition.
  if (tag_of(condition) != TAG_DEFINE || tag_of(child_of(condition, 0)) != TAG_NAME) return condition;
  const ScriptValue& target = child_of(condition, 0);
  const ScriptValue& name = child_of(target, 0);
  int32_t index = -1;
  VariableInfo* v = find_in_current_scope(name, &index);
  // When the variable is dropped from the scope, only its value expression is tested.
  if (!v) return child_of(condition, 1);
  ScopeInfo* s = current_scope();
  // At top level the value reaches a file variable through ff. Elsewhere it is computed straight
  // into the variable's slot register.
  if (s->kind == SCOPE_TOPLEVEL) {
    generate_value(child_of(condition, 1), ff);
    emit(OP_SET_FILE_VAR, {sb(1, ff), uw(1, index)});
  } else {
    generate_into(child_of(condition, 1), ff, s->slot_register(index), 1);
  }
  // visible is set only after e's code is generated. The returned name node then serves as the
  // condition.
  v->visible = 1;
  return target;
}

void CodeGenerator::generate_if(const TreeNode* node, int32_t ff) {
  // The block spans the condition too, so a variable defined there belongs to the if.
  enter_block(node);
  ScriptValue condition = prepare_define_condition(node->child(0), ff);
  ScriptValue constant = constant_condition(condition);
  // A constant condition generates only the chosen arm, and the other arm emits no code.
  if (!constant.is_undefined()) {
    generate_statement(constant.truthy() ? node->child(1) : node->child(2));
  } else {
    int32_t else_label = new_label(), end_label = new_label();
    generate_condition_false(condition, else_label, ff);
    generate_statement(node->child(1));
    // The jump over the else part is emitted only when an else part exists.
    if (node->child(2).truthy()) emit_jump(end_label);
    place_label(else_label);
    generate_statement(node->child(2));
    place_label(end_label);
  }
  leave_block();
}

// The number constants that the loop's condition, step and body read as
// operands, and that no loop around it holds already, go into registers
// from `ff` before the loop; its statements start above them. Only when
// the loop's code surely fits above them: a loop that would need those
// registers keeps loading its constants. Returns the first free register.
int32_t CodeGenerator::hoist_loop_constants(const TreeNode* node, int32_t ff) {
  // Keeps at most 8 new constants and skips those constant_register already finds in a register.
  constexpr std::size_t MOST = 8;
  constexpr int32_t LAST_REGISTER = 127;
  std::vector<ScriptValue> fresh;
  for (const ScriptValue& value : loop_operand_constants({node->child(2), node->child(3), node->child(4)})) {
    int32_t held;
    if (fresh.size() < MOST && !constant_register(value, &held)) fresh.push_back(value);
  }
  if (fresh.empty()) return ff;
  int32_t demand =
      std::max({register_demand(node->child(2)), register_demand(node->child(3)), register_demand(node->child(4))});
  // Example: ff 10, three fresh constants and a demand of 120 give 133, which is above 127, so
  // nothing is hoisted and ff is returned.
  if (ff + int32_t(fresh.size()) + demand > LAST_REGISTER) return ff;
  FunctionState& state = function_state();
  for (const ScriptValue& value : fresh) {
    emit_number(ff, value);
    state.constant_registers.push_back({value, ff++});
  }
  // statement_base rises above the hoisted registers. generate_loop restores it and the constant
  // list after the loop.
  state.statement_base = ff;
  return ff;
}

void CodeGenerator::generate_loop(const TreeNode* node, int32_t ff) {
  enter_block(node);
  int32_t first_step_index = -1;
  int32_t first_step = 0;
  // When the scope has a variable named first_step, its register gets special 3 before the first
  // test and special 2 before each later test.
  if (find_in_current_scope(ScriptIdentifier("first_step"), &first_step_index))
    first_step = current_scope()->slot_register(first_step_index);
  int32_t top = new_label(), next_label = new_label(), first_exit = new_label(), later_exit = new_label(),
          break_label = new_label();
  // Pushed before child 1 is generated, so jumps inside it already find this loop. continue
  // targets next_label.
  function_state().loops.push_back(
      {node->child(0), scope_depth(), break_label, next_label, int32_t(function_state().finals.size())});
  generate_statement(node->child(1));
  FunctionState& state = function_state();
  int32_t outer_base = state.statement_base;
  std::size_t outer_constants = state.constant_registers.size();
  // Constants are hoisted after child 1, so child 1's code never uses their registers.
  ff = hoist_loop_constants(node, ff);
  const ScriptValue& condition = node->child(2);
  bool tested = condition.truthy();
  if (tested) {
    if (first_step_index >= 0) emit_load_special(first_step, 3);
    // A false first test jumps to first_exit: child 5 runs, then falls through into child 6.
    generate_condition_false(condition, first_exit, ff);
  }
  place_label(top);
  generate_statement(node->child(4));
  place_label(next_label);
  // Continue lands here and runs child 3 (the step), then the test again.
  generate_statement(node->child(3));
  if (tested) {
    if (first_step_index >= 0) emit_load_special(first_step, 2);
    // A false later test runs only child 6. break jumps to break_label, past both.
    generate_condition_false(condition, later_exit, ff);
  }
  emit_jump(top);
  // The loop record, statement_base and hoisted constants are dropped first, so children 5 and 6
  // are generated as code outside the loop.
  function_state().loops.pop_back();
  state.statement_base = outer_base;
  state.constant_registers.resize(outer_constants);
  place_label(first_exit);
  generate_statement(node->child(5));
  place_label(later_exit);
  generate_statement(node->child(6));
  place_label(break_label);
  leave_block();
}

// The case values are computed once into a map from value to the code
// position of the case (a return position turned into a value), kept in a
// once slot; each run looks the value up and continues there.
void CodeGenerator::generate_switch(const TreeNode* node, int32_t ff) {
  // r holds the case map, r + 1 the subject and each case value, and r + 2 the code positions.
  int32_t r = ff;
  enter_block(node);
  ScriptValue subject = prepare_define_condition(node->child(0), r + 1);
  const TreeNode* cases = as_tree_node(node->child(1));
  int32_t case_count = cases ? cases->size() : 0;
  std::vector<int32_t> case_labels;
  std::vector<std::pair<ScriptValue, int32_t>> values;
  for (int32_t c = 0; c < case_count; ++c) {
    case_labels.push_back(new_label());
    const TreeNode* list = as_tree_node(child_of(cases->child(c), 0));
    for (int32_t i = 0; list && i < list->size(); ++i) values.emplace_back(list->child(i), c);
  }
  int32_t dispatch = new_label(), end_label = new_label(), default_label = new_label();
  // A fresh once slot starts undefined. OP_ONCE_CHECK jumps to dispatch once the slot holds the
  // map, so case values are computed only on the first run.
  int32_t once = code_->once_values.count;
  code_->once_values.push_back(undefined_value);
  add_label_fixup(2, dispatch);
  emit(OP_ONCE_CHECK, {sb(1, r), sw(1, 0), uw(2, once)});
  emit(OP_NEW_MAP, {sb(1, r)});
  // Each value maps to its case label's position, made by pushing the label as a return position
  // and popping it into r + 2.
  for (const auto& [value, c] : values) {
    generate_value(value, r + 1);
    emit_push_return(case_labels[std::size_t(c)]);
    emit_stack_pop(r + 2);
    emit(OP_MAP_PUT, {sb(1, r), sb(2, r + 1), sb(3, r + 2)});
  }
  // Values missing from the map yield default_label's position through OP_MAP_DEFAULT.
  emit_push_return(default_label);
  emit_stack_pop(r + 2);
  emit(OP_MAP_DEFAULT, {sb(1, r), sb(2, r + 2)});
  emit(OP_ONCE_STORE, {sb(1, r), uw(1, once)});
  place_label(dispatch);
  generate_value(subject, r + 1);
  // The position found is pushed, and OP_POP_RETURN continues there.
  emit(OP_INDEX_GET, {sb(1, r), sb(2, r), sb(3, r + 1), sb(4, r + 2)});
  emit_stack_push(r);
  emit(OP_POP_RETURN, {});
  std::vector<bool> generated(std::size_t(case_count), false);
  // Bodies are emitted in the order of each case's first value, once each. A case with no values
  // gets no entry and no code.
  for (const auto& entry : values) {
    int32_t c = entry.second;
    if (generated[std::size_t(c)]) continue;
    generated[std::size_t(c)] = true;
    place_label(case_labels[std::size_t(c)]);
    generate_statement(child_of(cases->child(c), 1));
    emit_jump(end_label);
  }
  place_label(default_label);
  generate_statement(node->child(2));
  emit_jump(end_label);
  place_label(end_label);
  leave_block();
}

void CodeGenerator::generate_assign(const TreeNode* node, int32_t ff, int32_t wanted) {
  const ScriptValue& target = node->child(0);
  const ScriptValue& value = node->child(1);
  switch (tag_of(target)) {
    case TAG_NAME: {
      const ScriptValue& name = child_of(target, 0);
      Resolution r = resolve_name(name, false);
      if (r.found() && r.in_register()) {
        // Forms that write their destination before reading their last
        // operand go through a temporary when they read the target.
        int32_t t = tag_of(value);
        // The value goes directly when it does not read the target, is an operator from TAG_ADD to
        // TAG_USHR, or is a plain name. So `x = x + 1` writes x's register directly, while other
        // forms that read x are built at ff and then moved.
        bool direct = !mentions_name(*this, value, name) || (t >= TAG_ADD && t <= TAG_USHR) || t == TAG_NAME;
        if (direct) {
          generate_into(value, ff, r.reg, 1);
        } else {
          generate_value(value, ff);
          emit_move(r.reg, ff);
        }
        return;
      }
      // A name without a register is computed into an operand register and handed to
      // store_variable.
      int32_t v = operand_register(value, ff);
      store_variable(v, name);
      return;
    }
    case TAG_IVAR: {
      int32_t v = operand_register(value, ff);
      set_instance_variable(child_of(target, 0), v);
      return;
    }
    case TAG_SEND:
    case TAG_SEND_Q:
      // SEND_Q adds flag 16. wanted passes through and is 0 for a statement.
      generate_property_store(child_of(target, 0), child_of(target, 1), child_of(target, 2), value,
                              tag_of(target) == TAG_SEND_Q ? 16 : 0, ff, ff, wanted);
      return;
    case TAG_AT: {
      int32_t c = operand_register(child_of(target, 0), ff);
      int32_t k = operand_register(child_of(target, 1), ff);
      int32_t v = operand_register(value, ff);
      // ff is the fourth operand, after the container, key and value.
      emit(OP_INDEX_SET, {sb(1, c), sb(2, k), sb(3, v), sb(4, ff)});
      return;
    }
    default:
      report("XCE1012");
      return;
  }
}

void CodeGenerator::generate_define(const TreeNode* node, int32_t ff) {
  const ScriptValue& target = node->child(0);
  const ScriptValue& value = node->child(1);
  int32_t tag = tag_of(target);
  if (tag == TAG_NAME) {
    const ScriptValue& name = child_of(target, 0);
    int32_t index = -1;
    VariableInfo* v = find_in_current_scope(name, &index);
    ScopeInfo* s = current_scope();
    // A found variable is stored as a file variable at top level. In any other scope except a
    // class scope, its slot register receives the value directly.
    if (v && s->kind == SCOPE_TOPLEVEL) {
      generate_value(value, ff);
      emit(OP_SET_FILE_VAR, {sb(1, ff), uw(1, index)});
    } else if (v && s->kind != SCOPE_CLASS) {
      generate_into(value, ff, s->slot_register(index), 1);
    } else {
      // A dropped variable, or one in a class scope, still has its value computed at ff but stored
      // nowhere.
      generate_value(value, ff);
    }
    if (v) v->visible = 1;
    return;
  }
  if (tag == TAG_MEMBER || tag == TAG_MEMBER_Q) {
    int32_t object = operand_register(child_of(target, 0), ff);
    int32_t v = operand_register(value, ff);
    // Flag 4 marks a computed member name and flag 8 a secondary key. Without a secondary key,
    // register operand 0 is passed.
    int32_t flags = child_of(target, 1).is_string() ? 0 : 4;
    int32_t name = computed_name(child_of(target, 1), ff);
    int32_t secondary = 0;
    if (child_of(target, 2).truthy()) {
      secondary = operand_register(child_of(target, 2), ff);
      flags |= 8;
    }
    emit(OP_DEFINE_ON_OBJECT, {sb(1, object), sw(1, name), sb(4, secondary), ub(5, flags), sb(6, v)});
    return;
  }
  report("XCE1030");
}

// x1, x2, ... = e1, e2, ... (and the defining form): the targets' own
// registers first, then the values in consecutive registers, then the
// stores in target order. Anything a store needs beyond that (the result of
// a setter call, an operator's argument) goes above every value.
void CodeGenerator::generate_multi(const TreeNode* node, int32_t ff, bool define) {
  const TreeNode* targets = as_tree_node(node->child(0));
  const TreeNode* values = as_tree_node(node->child(1));
  int32_t n = targets ? targets->size() : 0;
  int32_t m = values ? values->size() : 0;
  // With no targets nothing is emitted, not even the values.
  if (n == 0) return;
  struct Part {
    int32_t first = 0;
    int32_t name = 0;
    int32_t second = 0;
    int32_t flags = 0;
  };
  std::vector<Part> parts(static_cast<std::size_t>(n));
  // First pass: each AT, SEND or MEMBER target takes two registers from ff (container and key,
  // object and argument, or object and secondary key). Name targets take none.
  int32_t next = ff;
  for (int32_t t = 0; t < n; ++t) {
    const ScriptValue& target = targets->child(t);
    int32_t tag = tag_of(target);
    Part& p = parts[std::size_t(t)];
    if (!define && tag == TAG_AT) {
      p.first = next++;
      generate_value(child_of(target, 0), p.first);
      p.second = next++;
      generate_value(child_of(target, 1), p.second);
    } else if (!define && (tag == TAG_SEND || tag == TAG_SEND_Q)) {
      p.first = next++;
      generate_value(child_of(target, 0), p.first);
      p.second = next++;
      // A SEND target without a third child gets special value 1 as its argument.
      if (child_of(target, 2).truthy())
        generate_value(child_of(target, 2), p.second);
      else
        emit_load_special(p.second, 1);
    } else if (define && (tag == TAG_MEMBER || tag == TAG_MEMBER_Q)) {
      p.first = next++;
      generate_value(child_of(target, 0), p.first);
      if (child_of(target, 1).is_string()) {
        p.name = identifier_index(child_of(target, 1));
      } else {
        // A computed name uses next as its first free register, above the parts placed so far.
        p.name = computed_name(child_of(target, 1), next);
        p.flags |= 4;
      }
      p.second = next++;
      if (child_of(target, 2).truthy()) {
        generate_value(child_of(target, 2), p.second);
        p.flags |= 8;
      } else {
        emit_load_special(p.second, 1);
      }
    }
  }
  // Values start above the parts. high starts one past the n value registers and rises when
  // surplus values spill beyond them.
  int32_t first_value = next;
  int32_t high = first_value + n;
  // Example: with 2 targets and 3 values, value 0 goes to first_value. At the last target both
  // remaining values are generated and passed to emit_fit_values, and high becomes first_value +
  // 3.
  for (int32_t i = 0, t = 0, reg = first_value; i < m; ++i, ++t, ++reg) {
    if (t >= n - 1) {
      int32_t rest = m - i;
      for (int32_t j = 0; j < rest; ++j) generate_value(values->child(i + j), reg + j);
      if (rest > 1) emit_fit_values(reg, rest, 1);
      high = std::max(high, reg + rest);
      break;
    }
    // When values run out first, the last value is asked for every remaining result: with 3
    // targets and 1 value it fills three registers from first_value.
    if (i == m - 1) {
      int32_t want = n - t;
      generate_into(values->child(i), reg + want, reg, want);
      break;
    }
    generate_value(values->child(i), reg);
  }
  for (int32_t t = 0; t < n; ++t) {
    const ScriptValue& target = targets->child(t);
    int32_t tag = tag_of(target);
    int32_t v = first_value + t;
    const Part& p = parts[std::size_t(t)];
    if (define && tag == TAG_NAME) {
      const ScriptValue& name = child_of(target, 0);
      int32_t index = -1;
      VariableInfo* var = find_in_current_scope(name, &index);
      // A defined name dropped from the scope is skipped. In a class scope it is only marked
      // visible.
      if (!var) continue;
      var->visible = 1;
      ScopeInfo* s = current_scope();
      if (s->kind == SCOPE_TOPLEVEL)
        emit(OP_SET_FILE_VAR, {sb(1, v), uw(1, index)});
      else if (s->kind != SCOPE_CLASS)
        emit_move(s->slot_register(index), v);
    } else if (define && (tag == TAG_MEMBER || tag == TAG_MEMBER_Q)) {
      emit(OP_DEFINE_ON_OBJECT, {sb(1, p.first), sw(1, p.name), sb(4, p.second), ub(5, p.flags), sb(6, v)});
    } else if (!define && tag == TAG_NAME) {
      store_variable(v, child_of(target, 0));
    } else if (!define && tag == TAG_IVAR) {
      set_instance_variable(child_of(target, 0), v);
    } else if (!define && tag == TAG_AT) {
      // Index stores use high as scratch above every value, and setter calls use high + 1 and
      // high.
      emit(OP_INDEX_SET, {sb(1, p.first), sb(2, p.second), sb(3, v), sb(4, high)});
    } else if (!define && (tag == TAG_SEND || tag == TAG_SEND_Q)) {
      generate_property_store(ScriptValue::from_int(p.first), child_of(target, 1), ScriptValue::from_int(p.second),
                              ScriptValue::from_int(v), tag == TAG_SEND_Q ? 16 : 0, high + 1, high, 1);
    } else {
      report("XCE1012");
    }
  }
}
