// Expression code generation: the register discipline (variables below
// register 0, temporaries counting up from the first free register), the
// dispatch over tree tags, conditions fused with their branches, sends and
// calls with named and spread arguments, member access, property stores and
// compound updates.
#include "compiler/code_generator.h"
#include "compiler/tree_tags.h"
#include "runtime/code/code.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_object.h"
#include "runtime/xpat/tree_node.h"

namespace {
// Operator instructions in tree-tag order: + - ~ * / % & | ^ << >> >>>.
Opcode binary_opcode(int32_t index) { return Opcode(OP_ADD + index); }

// Both the plain and the ?-form of a send count as sends here; TAG_CALL uses this so that a call
// on a send becomes one method call, with flag 16 for the ?-form.
bool is_send_tag(int32_t tag) { return tag == TAG_SEND || tag == TAG_SEND_Q; }

// The comparison with its operands exchanged: a < b is b > a.
int32_t mirrored_comparison(int32_t tag) {
  // Only the four orderings change; any other tag comes back unchanged. comparison_branch calls
  // this only for an ordering whose literal is on the left.
  switch (tag) {
    case TAG_LT:
      return TAG_GT;
    case TAG_GT:
      return TAG_LT;
    case TAG_LE:
      return TAG_GE;
    case TAG_GE:
      return TAG_LE;
    default:
      return tag;
  }
}

// Expressions whose value is always true or false.
bool yields_bool(const ScriptValue& node) {
  // The && and || value forms use this to branch on the left side directly instead of computing
  // its value into dst.
  int32_t tag = tag_of(node);
  return is_comparison_tag(tag) || tag == TAG_NOT;
}

// Builds an identifier from a prefix and a string name; for example, "set_" and size give
// set_size, the setter name generate_property_store sends.
ScriptValue concat_name(const char* prefix, const ScriptValue& name) {
  std::string text(prefix);
  text += string_view_of(name);
  return ScriptIdentifier(text.c_str(), uint32_t(text.size()));
}
}  // namespace

// A number literal that is an Int from -128 to 127.
bool small_int_literal(const ScriptValue& node, int32_t* value) {
  // Only Int literals qualify, so a Float such as 3.0 returns false. The range matches a signed
  // byte operand: -128 passes and 128 does not.
  if (tag_of(node) != TAG_NUMBER) return false;
  const ScriptValue& n = child_of(node, 0);
  if (!n.is_int() || n.int_bits() < -128 || n.int_bits() > 127) return false;
  *value = n.int_bits();
  return true;
}

// Generates `node` into dst, then fits what was produced to `wanted`. A wanted of 0 accepts any
// count and fits nothing. The return value is the count before fitting.
int32_t CodeGenerator::generate_into(const ScriptValue& node, int32_t ff, int32_t dst, int32_t wanted) {
  int32_t produced;
  const TreeNode* n = as_tree_node(node);
  // Past the recursion limit nothing is emitted and the node counts as producing zero values, so
  // the fit below still runs whenever a value is wanted.
  if (stack_exhausted(n ? n->line : 0)) {
    produced = 0;
  } else if (node.is_int()) {
    emit_move(dst, node.int_bits());
    produced = 1;
  } else {
    produced = generate_node(node, ff, dst, wanted);
  }
  // Example: a TAG_VALUES of three values with wanted 2 delivers one value, so this fits dst from
  // 1 value to 2.
  if (wanted != 0 && produced != wanted) emit_fit_values(dst, produced, wanted);
  return produced;
}

// There are three encodings. An Int from -128 to 127 goes in the instruction byte. A Float that is
// exactly a whole number in that range, such as 5.0, goes in as byte 5 with the small-float
// opcode. Anything else, such as 300 or 2.5, goes through the constant table.
void CodeGenerator::emit_number(int32_t dst, const ScriptValue& n) {
  if (n.is_int() && n.int_bits() >= -128 && n.int_bits() <= 127) {
    emit(OP_LOAD_SMALL_INT, {sb(1, dst), sb(2, n.int_bits())});
  } else if (n.is_float() && n.float_bits() >= -128.0f && n.float_bits() <= 127.0f &&
             float(int8_t(int32_t(n.float_bits()))) == n.float_bits()) {
    emit(OP_LOAD_SMALL_FLOAT, {sb(1, dst), sb(2, int8_t(int32_t(n.float_bits())))});
  } else {
    emit(OP_LOAD_CONST, {sb(1, dst), uw(1, constant_index(n))});
  }
}

// The register a loop around this point loaded the constant into, if any.
bool CodeGenerator::constant_register(const ScriptValue& value, int32_t* reg) {
  // The search runs from the most recently recorded entry backward, so a register recorded later
  // wins over an earlier one holding the same constant.
  const std::vector<ConstantRegister>& held = function_state().constant_registers;
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    if (ScriptValue::raw_equal(it->value, value)) {
      *reg = it->reg;
      return true;
    }
  }
  return false;
}

// An operand already in a register (a register number, a variable that
// lives in one, a constant a loop keeps in one) is read where it is: no
// instruction computes it.
bool CodeGenerator::operand_in_place(const ScriptValue& node, int32_t* reg) {
  // A bare Int already names a register and is taken as is.
  if (node.is_int()) {
    *reg = node.int_bits();
    return true;
  }
  // A number literal is in place only when a loop recorded a register for it; otherwise it must be
  // loaded by code.
  if (tag_of(node) == TAG_NUMBER) return constant_register(child_of(node, 0), reg);
  if (tag_of(node) != TAG_NAME) return false;
  // A name that is not found, or is found outside a register, needs a read instruction, so it is
  // not in place.
  Resolution r = resolve_name(child_of(node, 0), false);
  if (!r.found() || !r.in_register()) return false;
  *reg = r.reg;
  return true;
}

// Returns the register where the operand can be read: its own register when it is in place, else a
// fresh temporary taken from ff. ff advances by reference, so the caller's later temporaries start
// above it. Example: with ff 5 and an operand that is not in place, the value lands in register 5
// and ff becomes 6.
int32_t CodeGenerator::operand_register(const ScriptValue& node, int32_t& ff) {
  int32_t reg;
  if (operand_in_place(node, &reg)) return reg;
  reg = ff++;
  // The nested generation starts from the already advanced ff, so its own temporaries cannot
  // overlap reg.
  generate_into(node, ff, reg, 1);
  return reg;
}

// Returns how many values start at dst: 0 for updates and statement forms, `wanted` for sends,
// calls and yields, and 1 for other values. Registers from ff up are scratch for every case; the
// TAG_VALUES case relies on dst lying below ff.
int32_t CodeGenerator::generate_node(const ScriptValue& value, int32_t ff, int32_t dst, int32_t wanted) {
  const TreeNode* node = as_tree_node(value);
  // A child that is neither a tree node nor an Int (Ints are handled by generate_into) is reported
  // as a syntax error, and nothing is produced.
  if (!node) {
    report("XCE1001");
    return 0;
  }
  if (stack_exhausted(node->line)) return 0;
  int32_t tag = node->int_tag();
  switch (tag) {
    // The special indices used by these cases are 0 null, 1 undefined, 2 false and 3 true. The &&,
    // || and comparison cases below reuse 2 and 3.
    case TAG_NULL:
      emit_load_special(dst, 0);
      return 1;
    case TAG_UNDEFINED:
      emit_load_special(dst, 1);
      return 1;
    case TAG_TRUE:
      emit_load_special(dst, 3);
      return 1;
    case TAG_FALSE:
      emit_load_special(dst, 2);
      return 1;
    case TAG_CALLEE:
      emit(OP_LOAD_CALLEE, {sb(1, dst)});
      return 1;
    case TAG_THIS:
      emit(OP_LOAD_SELF, {sb(1, dst)});
      return 1;
    case TAG_NUMBER:
      emit_number(dst, node->child(0));
      return 1;
    // A kind of 1 turns child 1 into a text object before it enters the constant table; any other
    // kind stores child 1 itself.
    case TAG_STRING: {
      const ScriptValue& kind = node->child(0);
      ScriptValue constant =
          kind.is_int() && kind.int_bits() == 1 ? make_text_from_value(node->child(1)) : node->child(1);
      emit(OP_LOAD_CONST, {sb(1, dst), uw(1, constant_index(constant))});
      return 1;
    }
    // With wanted 0 the elements are still generated for their effects, but no array is made. Each
    // element passes through ff and is pushed into dst one at a time.
    case TAG_ARRAY: {
      const TreeNode* elements = as_tree_node(node->child(0));
      if (wanted != 0) emit(OP_NEW_ARRAY, {sb(1, dst)});
      for (int32_t i = 0; elements && i < elements->size(); ++i) {
        generate_value(elements->child(i), ff);
        if (wanted != 0) emit(OP_ARRAY_PUSH, {sb(1, dst), sb(2, ff)});
      }
      return wanted != 0 ? 1 : 0;
    }
    // The key goes to ff and the value to ff + 1 before each put. The value is generated with ff +
    // 2 as its first free register, so it cannot overwrite the key.
    case TAG_MAP: {
      const TreeNode* entries = as_tree_node(node->child(0));
      if (wanted != 0) emit(OP_NEW_MAP, {sb(1, dst)});
      for (int32_t i = 0; entries && i < entries->size(); ++i) {
        const ScriptValue& entry = entries->child(i);
        generate_value(child_of(entry, 0), ff);
        generate_into(child_of(entry, 1), ff + 2, ff + 1, 1);
        if (wanted != 0) emit(OP_MAP_PUT, {sb(1, dst), sb(2, ff), sb(3, ff + 1)});
      }
      return wanted != 0 ? 1 : 0;
    }
    // Zero values load undefined. A count equal to wanted moves all values down to dst.
    case TAG_VALUES: {
      const TreeNode* elements = as_tree_node(node->child(0));
      int32_t count = elements ? elements->size() : 0;
      if (count == 0) {
        emit_load_special(dst, 1);
        return 1;
      }
      for (int32_t i = 0; i < count; ++i) generate_value(elements->child(i), ff + i);
      // As many values as wanted: deliver them all (moving down is safe,
      // the destination lies below the first free register).
      if (count == wanted) {
        for (int32_t i = 0; i < count; ++i) emit_move(dst + i, ff + i);
        return count;
      }
      // Any other count, such as 3 values where 1 or 2 are wanted, is first fitted to a single
      // value at ff. generate_into then fits that one value to wanted.
      emit_fit_values(ff, count, 1);
      emit_move(dst, ff);
      return 1;
    }
    // The result is the left value when it decides and the right value otherwise. A left side that
    // is a comparison or ! never puts its value in dst. Instead it branches, and on the deciding
    // path loads the known constant: false for &&, true for ||.
    case TAG_AND_AND:
    case TAG_OR_OR: {
      bool and_and = tag == TAG_AND_AND;
      int32_t then_label = new_label(), end_label = new_label();
      const ScriptValue& first = node->child(0);
      // A & on the left of && or || is reported as XCE1029, but code is still generated. branch_on
      // and generate_condition make the same report.
      if (tag_of(first) == TAG_BIT_AND) report("XCE1029");
      if (yields_bool(first)) {
        // The left side's value is known on the branch that ends here.
        int32_t known_label = new_label();
        if (and_and)
          branch_on(first, then_label, known_label, ff);
        else
          branch_on(first, known_label, then_label, ff);
        place_label(known_label);
        emit_load_special(dst, and_and ? 2 : 3);
        emit_jump(end_label);
      } else {
        // Here dst holds the left value. && goes on to the right side only on the true branch and
        // || only on the false branch. The other branch jumps to end_label with the left value
        // still in dst.
        generate_into(first, ff, dst, 1);
        if (and_and)
          emit_branch(dst, then_label, end_label);
        else
          emit_branch(dst, end_label, then_label);
      }
      place_label(then_label);
      // The right side overwrites dst, so both paths meet at end_label with one value in dst.
      generate_into(node->child(1), ff, dst, 1);
      place_label(end_label);
      return 1;
    }
    case TAG_CATCH_VALUE:
      return generate_catch_value(node, ff, dst);
    case TAG_PLUS:
    case TAG_MINUS:
    case TAG_COMPLEMENT: {
      // The operand and the result share dst. ff goes in as the instruction's extra register, as
      // it does in the binary and index forms.
      generate_into(node->child(0), ff, dst, 1);
      Opcode op = tag == TAG_PLUS ? OP_PLUS : tag == TAG_MINUS ? OP_NEGATE : OP_COMPLEMENT;
      emit(op, {sb(1, dst), sb(2, dst), sb(3, ff)});
      return 1;
    }
    case TAG_NOT:
      generate_into(node->child(0), ff, dst, 1);
      emit(OP_LOGICAL_NOT, {sb(1, dst), sb(2, dst)});
      return 1;
    case TAG_RANGE:
      // Child 0 is the Int mode byte, or 0 when it is not an Int. The start goes to ff, the end to
      // ff + 1, and ff + 2 is passed as the extra register.
      generate_value(node->child(1), ff);
      generate_into(node->child(2), ff + 2, ff + 1, 1);
      emit(OP_MAKE_RANGE, {sb(1, dst), ub(2, node->child(0).is_int() ? node->child(0).int_bits() : 0), sb(3, ff),
                           sb(4, ff + 1), sb(5, ff + 2)});
      return 1;
    case TAG_FUN:
      return generate_fun(node, ff, dst);
    case TAG_CLASS:
      return generate_class(node, ff, dst);
    case TAG_ONCE: {
      int32_t done = new_label();
      // Each once expression gets its own slot in the unit's once_values, starting as undefined.
      // The slot index is the count before the push; for example, the third once in a unit gets
      // index 2.
      int32_t index = code_->once_values.count;
      code_->once_values.push_back(undefined_value);
      // The fixup for the word operand at position 2 is registered just before the check is
      // emitted. Its jump offset to `done` is written later, when the label is placed.
      add_label_fixup(2, done);
      emit(OP_ONCE_CHECK, {sb(1, dst), sw(1, 0), uw(2, index)});
      generate_into(node->child(0), ff, dst, 1);
      emit(OP_ONCE_STORE, {sb(1, dst), uw(1, index)});
      place_label(done);
      return 1;
    }
    case TAG_IVAR:
      get_instance_variable(node->child(0), dst);
      return 1;
    case TAG_NAME:
      read_variable(node->child(0), dst);
      return 1;
    case TAG_AT: {
      // Container and index are read in place when possible. The ff left after both is passed as
      // the extra register.
      int32_t container = operand_register(node->child(0), ff);
      int32_t index = operand_register(node->child(1), ff);
      emit(OP_INDEX_GET, {sb(1, dst), sb(2, container), sb(3, index), sb(4, ff)});
      return 1;
    }
    case TAG_COND: {
      int32_t then_label = new_label(), else_label = new_label(), end_label = new_label();
      // The condition only branches. Each arm writes dst, so dst holds one value at end_label
      // whichever arm ran.
      branch_on(node->child(0), then_label, else_label, ff);
      place_label(then_label);
      generate_into(node->child(1), ff, dst, 1);
      emit_jump(end_label);
      place_label(else_label);
      generate_into(node->child(2), ff, dst, 1);
      place_label(end_label);
      return 1;
    }
    case TAG_MEMBER:
    case TAG_MEMBER_Q: {
      // The flags combine: 16 for the ?-form, 4 when the name is computed (a register from
      // computed_name instead of an identifier index), and 8 when a secondary operand is present.
      // Only flags 0 uses the short instruction; a ?-access with a computed name, for example,
      // uses the extended form with flags 20.
      uint32_t flags = tag == TAG_MEMBER_Q ? 16 : 0;
      int32_t target = operand_register(node->child(0), ff);
      int32_t name = computed_name(node->child(1), ff);
      if (!node->child(1).is_string()) flags |= 4;
      int32_t secondary = 0;
      if (node->child(2).truthy()) {
        secondary = operand_register(node->child(2), ff);
        flags |= 8;
      }
      if (flags == 0)
        emit(OP_GET_MEMBER, {sb(1, dst), sb(2, target), sw(2, name)});
      else
        emit(OP_GET_MEMBER_EXT, {sb(1, dst), sb(2, target), sw(2, name), sb(6, secondary), ub(7, int32_t(flags))});
      return 1;
    }
    case TAG_SEND:
    case TAG_SEND_Q:
      return generate_send(node->child(0), node->child(1), node->child(2), null_value, null_value,
                           tag == TAG_SEND_Q ? 16 : 0, ff, dst, wanted);
    case TAG_CALL: {
      const ScriptValue& callee = node->child(0);
      int32_t callee_tag = tag_of(callee);
      // When the callee is a send, its target, name and secondary join the call's arguments in one
      // method call, so the method is never fetched as a separate value. Any other callee is
      // computed into a register and called with 0 as the self operand.
      if (is_send_tag(callee_tag))
        return generate_send(child_of(callee, 0), child_of(callee, 1), child_of(callee, 2), node->child(1),
                             node->child(2), callee_tag == TAG_SEND_Q ? 16 : 0, ff, dst, wanted);
      int32_t callee_register = operand_register(callee, ff);
      return generate_call(callee_register, 0, node->child(1), node->child(2), 0, ff, dst, wanted);
    }
    case TAG_YIELD: {
      const TreeNode* values = as_tree_node(node->child(0));
      int32_t count = values ? values->size() : 0;
      // The values go to ff and up. The instruction gets dst, the wanted count, the base and the
      // count, and the case reports `wanted` values whatever the count.
      for (int32_t i = 0; i < count; ++i) generate_value(values->child(i), ff + i);
      emit(OP_YIELD_VALUES, {sb(1, dst), ub(2, wanted), ub(3, ff), sb(4, count)});
      return wanted;
    }
    case TAG_INC:
    case TAG_DEC:
      // Increments, decrements and compound assignments produce no value here; generate_into then
      // fits zero values to whatever is wanted.
      generate_update(node, ff);
      return 0;
    case TAG_PAREN:
      // Parentheses pass the same dst and wanted through, so a parenthesised call still delivers
      // as many values as its context asks for.
      return generate_node(node->child(0), ff, dst, wanted);
    default:
      break;
  }
  // Tags from TAG_ADD to TAG_USHR are in the same order as the opcodes from OP_ADD, so the offset
  // selects the instruction (see binary_opcode).
  if (tag >= TAG_ADD && tag <= TAG_USHR) {
    int32_t small = 0;
    // Addition or subtraction of a small Int literal on the right uses the immediate forms; for
    // example, i - 1 puts the byte 1 in the instruction. A literal on the left takes the general
    // path.
    if ((tag == TAG_ADD || tag == TAG_SUB) && small_int_literal(node->child(1), &small)) {
      int32_t lhs = operand_register(node->child(0), ff);
      Opcode op = tag == TAG_ADD ? OP_ADD_SMALL : OP_SUBTRACT_SMALL;
      emit(op, {sb(1, dst), sb(2, lhs), sb(3, small), sb(4, ff), ub(5, 0)});
      return 1;
    }
    // The left operand is placed before the right one, so its temporary lies below the right's and
    // its code runs first.
    int32_t lhs = operand_register(node->child(0), ff);
    int32_t rhs = operand_register(node->child(1), ff);
    emit(binary_opcode(tag - TAG_ADD), {sb(1, dst), sb(2, lhs), sb(3, rhs), sb(4, ff), ub(5, 0)});
    return 1;
  }
  // A comparison used as a value is built from branches that load true (special 3) or false
  // (special 2) into dst.
  if (is_comparison_tag(tag)) {
    int32_t true_label = new_label(), false_label = new_label(), end_label = new_label();
    branch_on(value, true_label, false_label, ff);
    place_label(true_label);
    emit_load_special(dst, 3);
    emit_jump(end_label);
    place_label(false_label);
    emit_load_special(dst, 2);
    place_label(end_label);
    return 1;
  }
  if (tag >= TAG_ADD_ASSIGN && tag <= TAG_USHR_ASSIGN) {
    generate_update(node, ff);
    return 0;
  }
  // A TAG_LIST or an untagged node here is a list of statements, and each child is generated as a
  // statement.
  if (tag == TAG_LIST || node->tag.is_null()) {
    // A bare list in statement position: its statements in order.
    for (int32_t i = 0; i < node->size(); ++i) generate_statement(node->child(i));
    return 0;
  }
  // Any remaining tag is a statement form, and generate_statement_node decides what it produces.
  return generate_statement_node(node, tag, ff, dst);
}

void CodeGenerator::generate_condition_false(const ScriptValue& node, int32_t when_false, int32_t ff) {
  // The local true label is placed right after the condition, so a true condition falls through
  // and only a false one jumps.
  int32_t when_true = new_label();
  generate_condition(node, when_true, when_false, ff);
  place_label(when_true);
}

// A condition of if, while or for. Only here is a comparison's operand
// allowed to be a comparison itself; everywhere else (branch_on) the
// comparison stands where a value would, and that is an error.
void CodeGenerator::generate_condition(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff) {
  int32_t tag = tag_of(node);
  if (tag == TAG_BIT_AND) report("XCE1029");
  // Any other shape goes through branch_on. That includes && and || whose parts are comparisons,
  // so those parts are still checked for nested comparisons.
  if (is_comparison_tag(tag))
    comparison_branch(node, when_true, when_false, ff);
  else
    branch_on(node, when_true, when_false, ff);
}

// Goes to when_true or when_false by the truth of the value `node` would
// have, without making the value where its shape allows: comparisons feed
// their branch directly, ! exchanges the targets, && || and ?: branch
// through their parts, with the reports their value forms make.
void CodeGenerator::branch_on(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff) {
  const TreeNode* n = as_tree_node(node);
  // Past the recursion limit no branch is emitted.
  if (stack_exhausted(n ? n->line : 0)) return;
  int32_t tag = tag_of(node);
  if (is_comparison_tag(tag)) {
    // This is reported when either operand is itself a comparison, such as a < b < c. The branch
    // is still generated.
    if (is_comparison_tag(tag_of(child_of(node, 0))) || is_comparison_tag(tag_of(child_of(node, 1)))) report("XCE1025");
    comparison_branch(node, when_true, when_false, ff);
    return;
  }
  switch (tag) {
    case TAG_NOT:
      // Negation emits nothing: the targets are exchanged, so !!x branches exactly like x.
      branch_on(child_of(node, 0), when_false, when_true, ff);
      return;
    case TAG_AND_AND:
    case TAG_OR_OR: {
      if (tag_of(child_of(node, 0)) == TAG_BIT_AND) report("XCE1029");
      // For &&, a false left goes straight to when_false, and a true left continues at `second`,
      // where the right side decides. || mirrors this with when_true. No value is computed at any
      // step.
      int32_t second = new_label();
      if (tag == TAG_AND_AND)
        branch_on(child_of(node, 0), second, when_false, ff);
      else
        branch_on(child_of(node, 0), when_true, second, ff);
      place_label(second);
      branch_on(child_of(node, 1), when_true, when_false, ff);
      return;
    }
    case TAG_COND: {
      int32_t then_label = new_label(), else_label = new_label();
      // Each arm of ?: branches to the same two targets, so the chosen arm's truth becomes the
      // truth of the whole condition.
      branch_on(child_of(node, 0), then_label, else_label, ff);
      place_label(then_label);
      branch_on(child_of(node, 1), when_true, when_false, ff);
      place_label(else_label);
      branch_on(child_of(node, 2), when_true, when_false, ff);
      return;
    }
    default:
      break;
  }
  // Any other expression is computed, or read in place, and its register is branched on through
  // emit_branch.
  int32_t c = operand_register(node, ff);
  emit_branch(c, when_true, when_false);
}

// An ordering or equality with a small Int literal on one side tests the
// register against the number itself (the literal of == only on the right,
// where it is the argument of the operator member).
void CodeGenerator::comparison_branch(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff) {
  int32_t tag = tag_of(node);
  // `condition` is the register emit_branch reads. It is reserved before any operand temporary, so
  // those start above it.
  int32_t condition = ff++;
  const ScriptValue& left = child_of(node, 0);
  const ScriptValue& right = child_of(node, 1);
  int32_t small = 0;
  bool ordering = tag >= TAG_LT && tag <= TAG_GE;
  // The literal is looked for on the right first, and on the left only for orderings. For example,
  // x < 10 uses the right literal, 10 < x the left one, and 0 == x neither.
  bool small_right = (ordering || tag == TAG_EQ || tag == TAG_NE) && small_int_literal(right, &small);
  bool small_left = !small_right && ordering && small_int_literal(left, &small);
  if (!small_right && !small_left) {
    int32_t lhs = operand_register(left, ff);
    int32_t rhs = operand_register(right, ff);
    emit_compare_branch(tag, condition, lhs, rhs, when_true, when_false, ff);
    return;
  }
  // r holds the side that is not the literal.
  int32_t r = operand_register(small_right ? left : right, ff);
  // With the literal on the left, a < k is k > a: the exchanged form.
  int32_t as_written = small_right ? tag : mirrored_comparison(tag);
  Opcode op = OP_TEST_EQUAL_SMALL;
  // != keeps the default equality test and exchanges the targets; == keeps both as they are.
  bool exchange_targets = as_written == TAG_NE;
  // Example: 10 <= x is mirrored to x >= 10. That tests x < 10 with the targets exchanged, so
  // control reaches when_true exactly when x is not below 10.
  switch (as_written) {
    case TAG_LT:
      op = OP_TEST_LESS_SMALL;
      break;  // r < k
    case TAG_GE:
      op = OP_TEST_LESS_SMALL, exchange_targets = true;
      break;  // !(r < k)
    case TAG_GT:
      op = OP_TEST_GREATER_SMALL;
      break;  // k < r
    case TAG_LE:
      op = OP_TEST_GREATER_SMALL, exchange_targets = true;
      break;  // !(k < r)
    default:
      break;
  }
  // The literal travels as a signed byte, which is why small_int_literal accepts only -128 to 127.
  emit(op, {sb(1, r), sb(2, small), sb(3, ff)});
  if (exchange_targets)
    emit_branch(condition, when_false, when_true);
  else
    emit_branch(condition, when_true, when_false);
}

// Every comparison reduces to one of five tests plus two swaps. Exchanging the operands turns <
// into >: a > b tests b < a. Exchanging the targets negates: a >= b branches as not a < b, and a
// <= b as not b < a.
void CodeGenerator::emit_compare_branch(int32_t tag, int32_t condition, int32_t lhs, int32_t rhs, int32_t when_true,
                                        int32_t when_false, int32_t ff) {
  struct Fusion {
    Opcode test;
    bool swap_operands;
    bool swap_targets;
  };
  static const Fusion table[12] = {
      {OP_TEST_EQUAL, false, false},       {OP_TEST_EQUAL, false, true},        // == !=
      {OP_TEST_LESS, false, false},        {OP_TEST_LESS, true, true},          // < <=
      {OP_TEST_LESS, true, false},         {OP_TEST_LESS, false, true},         // > >=
      {OP_TEST_IDENTICAL, false, false},   {OP_TEST_IDENTICAL, false, true},    // === !==
      {OP_TEST_CONTAINS, false, false},    {OP_TEST_CONTAINS, false, true},     // in !in
      {OP_TEST_INSTANCE_OF, false, false}, {OP_TEST_INSTANCE_OF, false, true},  // is !is
  };
  // The table is indexed by offset from TAG_EQ. This relies on the twelve comparison tags being
  // consecutive in the listed order: == != < <= > >= === !== in !in is !is.
  const Fusion& f = table[tag - TAG_EQ];
  int32_t a = f.swap_operands ? rhs : lhs, b = f.swap_operands ? lhs : rhs;
  emit(f.test, {sb(1, a), sb(2, b), sb(3, ff)});
  if (f.swap_targets)
    emit_branch(condition, when_false, when_true);
  else
    emit_branch(condition, when_true, when_false);
}

// A constant name is its identifier index; a computed one is built at run
// time, turned into a string and interned in a register (flag 4).
int32_t CodeGenerator::computed_name(const ScriptValue& name, int32_t& ff) {
  // A computed name is generated into a fresh register n. Two property gets then run on it in
  // turn, first the predefined ID_TO_S and then "intern". Each uses n as both target and
  // destination.
  if (name.is_string()) return identifier_index(name);
  int32_t n = ff++;
  generate_into(name, ff, n, 1);
  // The 0 in this list selects the "intern" identifier, which is built by name rather than taken
  // from the predefined ids.
  for (uint32_t id : {uint32_t(ID_TO_S), 0u}) {
    ScriptValue member = id ? predefined_identifier(id) : ScriptIdentifier("intern");
    emit(OP_GET_PROPERTY, {sb(1, n), sw(1, identifier_index(member)), sb(4, n), sb(5, ff)});
  }
  return n;
}

namespace {
// Argument placement shared by sends and calls: ordered values first, then
// (name, value) pairs, then the spread value.
struct ArgumentLayout {
  // base is the first argument register, ordered counts positional values, and named counts pairs,
  // each pair taking two registers.
  int32_t base = 0;
  int32_t ordered = 0;
  int32_t named = 0;

  // The register after the placed arguments: where a spread value goes.
  int32_t end() const { return base + ordered + 2 * named; }
};

// Places the (name or null, value) pairs of an argument list from `base`
// on. An ordered value after a named one is an error, but still placed.
ArgumentLayout place_arguments(CodeGenerator& g, const TreeNode* list, int32_t base) {
  // There are two passes. All ordered values are packed from base first, then all named pairs
  // follow them, so every named value is evaluated after every ordered one. Example: arguments a,
  // k: b, c with base 10 report XCE1005 for c. They place a at 10, c at 11, the key k at 12 and b
  // at 13, and end() is 14.
  ArgumentLayout args;
  args.base = base;
  int32_t next = base;
  bool named_seen = false;
  for (int32_t i = 0; list && i < list->size(); ++i) {
    const ScriptValue& pair = list->child(i);
    // A truthy first element marks a named argument, which this pass skips.
    if (child_of(pair, 0).truthy()) {
      named_seen = true;
      continue;
    }
    if (named_seen) g.report("XCE1005");
    g.generate_value(child_of(pair, 1), next++);
    ++args.ordered;
  }
  for (int32_t i = 0; list && i < list->size(); ++i) {
    const ScriptValue& pair = list->child(i);
    const ScriptValue& key = child_of(pair, 0);
    if (!key.truthy()) continue;
    // A key written as a bare name is stored as the name's string; any other key value is stored
    // as it is.
    ScriptValue key_name = tag_of(key) == TAG_NAME ? child_of(key, 0) : key;
    g.emit(OP_LOAD_CONST, {sb(1, next), uw(1, g.constant_index(key_name))});
    g.generate_value(child_of(pair, 1), next + 1);
    next += 2;
    ++args.named;
  }
  return args;
}
}  // namespace

int32_t CodeGenerator::generate_send(const ScriptValue& target, const ScriptValue& name, const ScriptValue& secondary,
                                     const ScriptValue& arguments, const ScriptValue& spread, uint32_t flags,
                                     int32_t ff, int32_t dst, int32_t wanted) {
  // Target, name and secondary are settled first, each possibly taking temporaries from ff, and
  // the arguments go above them.
  int32_t target_register = operand_register(target, ff);
  int32_t name_operand = computed_name(name, ff);
  if (!name.is_string()) flags |= 4;
  int32_t secondary_register = 0;
  // An Int secondary, a register number passed by generate_update, is accepted through is_int as
  // well as through truthiness.
  if (secondary.truthy() || secondary.is_int()) {
    secondary_register = operand_register(secondary, ff);
    flags |= 8;
  }
  const TreeNode* list = as_tree_node(arguments);
  ArgumentLayout args;
  args.base = ff;
  const ScriptValue& only = list && list->size() == 1 ? child_of(list->child(0), 1) : null_value;
  // A single positional argument that is a register number, as generate_property_store passes from
  // updates, is used where it is. base becomes that register, and ff is raised past it so that
  // nothing later overwrites it. Example: a value in register 7 with ff 5 gives base 7 and ff 8.
  if (list && list->size() == 1 && !child_of(list->child(0), 0).truthy() && only.is_int() && only.int_bits() >= 0) {
    args.base = only.int_bits();
    args.ordered = 1;
    ff = std::max(ff, args.base + 1);
  } else if (list) {
    args = place_arguments(*this, list, ff);
    ff = args.end();
  }
  // The spread value lands right after the placed arguments, at args.end(), and sets flag 1.
  if (spread.truthy()) {
    generate_value(spread, args.end());
    flags |= 1;
  }
  // The instruction is chosen by shape. Any flag or named argument needs the extended form. No
  // arguments with one value wanted is a property get. One ordered argument with no value wanted
  // is a property set. Anything else is the plain method call.
  if (flags != 0 || args.named != 0) {
    emit(OP_CALL_METHOD_EXT,
         {sb(1, dst), ub(2, wanted), sb(3, target_register), sw(2, name_operand), sb(6, secondary_register),
          sb(7, args.base), ub(8, args.ordered), ub(9, args.named), ub(10, int32_t(flags))});
  } else if (wanted == 1 && args.ordered == 0) {
    emit(OP_GET_PROPERTY, {sb(1, dst), sw(1, name_operand), sb(4, target_register), sb(5, args.base)});
  } else if (wanted == 0 && args.ordered == 1) {
    emit(OP_SET_PROPERTY, {sw(1, name_operand), sb(4, target_register), sb(5, args.base)});
  } else {
    emit(OP_CALL_METHOD, {sb(1, dst), ub(2, wanted), sb(3, target_register), sw(2, name_operand), sb(6, 0),
                          sb(7, args.base), ub(8, args.ordered)});
  }
  return wanted;
}

int32_t CodeGenerator::generate_call(int32_t callee, int32_t self, const ScriptValue& arguments,
                                     const ScriptValue& spread, uint32_t flags, int32_t ff, int32_t dst,
                                     int32_t wanted) {
  // The arguments use the same layout as sends. The extended call is used only when there are
  // named arguments or a flag, such as 1 for a spread.
  ArgumentLayout args = place_arguments(*this, as_tree_node(arguments), ff);
  if (spread.truthy()) {
    generate_value(spread, args.end());
    flags |= 1;
  }
  if (args.named != 0 || flags != 0)
    emit(OP_CALL_VALUE_EXT, {sb(1, dst), ub(2, wanted), sb(3, callee), sb(4, self), sb(5, args.base),
                             ub(6, args.ordered), ub(7, args.named), ub(8, int32_t(flags))});
  else
    emit(OP_CALL_VALUE, {sb(1, dst), ub(2, wanted), sb(3, callee), sb(4, args.base), ub(5, args.ordered)});
  return wanted;
}

// a.b = v is a call of set_b with v: a constant name gets its "set_" name
// now, a computed one is concatenated at run time.
int32_t CodeGenerator::generate_property_store(const ScriptValue& target, const ScriptValue& name,
                                               const ScriptValue& secondary, const ScriptValue& value, uint32_t flags,
                                               int32_t ff, int32_t dst, int32_t wanted) {
  // The value is wrapped as a one-element argument list with no name, so generate_send sees a
  // single ordered argument. A register-number value therefore takes the in-place path there.
  ScriptValue arguments = make_node(TAG_LIST, {make_node(TAG_LIST, {null_value, value})});
  ScriptValue setter;
  if (name.is_string())
    setter = concat_name("set_", name);
  else
    setter = make_node(TAG_CAT, {make_node(TAG_STRING, {ScriptValue::from_int(0), ScriptString::make("set_")}), name});
  return generate_send(target, setter, secondary, arguments, null_value, flags, ff, dst, wanted);
}

// x op= e and ++x by the kind of target. The new value is always computed
// in a register of its own, so that an operand variable is never
// overwritten before the store.
void CodeGenerator::generate_update(const TreeNode* node, int32_t ff) {
  int32_t tag = node->int_tag();
  bool step = tag == TAG_INC || tag == TAG_DEC;
  // For compound assignments, the offset from TAG_ADD_ASSIGN picks the opcode the plain binary
  // operator in the same position uses.
  Opcode op = tag == TAG_INC ? OP_INCREMENT : tag == TAG_DEC ? OP_DECREMENT : binary_opcode(tag - TAG_ADD_ASSIGN);
  const ScriptValue& target = node->child(0);
  const ScriptValue& value = node->child(1);
  // Increments and decrements take three operands. Binary operators take five, with a final byte
  // of 1 where plain binary expressions pass 0.
  auto apply = [&](int32_t dst, int32_t src, int32_t v, int32_t arg) {
    if (step)
      emit(op, {sb(1, dst), sb(2, src), sb(3, arg)});
    else
      emit(op, {sb(1, dst), sb(2, src), sb(3, v), sb(4, arg), ub(5, 1)});
  };
  switch (tag_of(target)) {
    case TAG_NAME: {
      // A name resolved as file-local goes to the file-variable path. For other names, the result
      // is written to the register the name was read from, and store_variable writes it back.
      Resolution variable = resolve_name(child_of(target, 0), false);
      if (variable.found() && variable.file_local) {
        generate_file_variable_update(variable, op, step ? null_value : value, ff);
        return;
      }
      int32_t r = operand_register(target, ff);
      int32_t v = step ? 0 : operand_register(value, ff);
      apply(r, r, v, ff);
      store_variable(r, child_of(target, 0));
      return;
    }
    case TAG_IVAR: {
      // An increment or decrement updates t itself before storing it. A binary update writes a
      // fresh register s, with s + 1 as its extra register, and leaves t and v unchanged.
      int32_t t = operand_register(target, ff);
      int32_t v = step ? 0 : operand_register(value, ff);
      int32_t s = ff++;
      if (step) {
        apply(t, t, 0, s);
        set_instance_variable(child_of(target, 0), t);
      } else {
        apply(s, t, v, s + 1);
        set_instance_variable(child_of(target, 0), s);
      }
      return;
    }
    case TAG_AT: {
      // Container and key are evaluated once and reused for both the read and the write, so a key
      // expression with side effects runs only once.
      int32_t c = operand_register(child_of(target, 0), ff);
      int32_t k = operand_register(child_of(target, 1), ff);
      int32_t v = step ? 0 : operand_register(value, ff);
      int32_t s = ff++;
      emit(OP_INDEX_GET, {sb(1, s), sb(2, c), sb(3, k), sb(4, s + 1)});
      apply(s, s, v, s + 1);
      emit(OP_INDEX_SET, {sb(1, c), sb(2, k), sb(3, s), sb(4, s + 1)});
      return;
    }
    case TAG_SEND:
    case TAG_SEND_Q: {
      uint32_t flags = tag_of(target) == TAG_SEND_Q ? 16 : 0;
      // Object and secondary are evaluated once and passed as register numbers (Int values) to
      // both the getter send and the setter send. s receives the property value, is updated, and
      // then becomes the setter's single argument.
      int32_t object = operand_register(child_of(target, 0), ff);
      ScriptValue secondary = null_value;
      if (child_of(target, 2).truthy()) secondary = ScriptValue::from_int(operand_register(child_of(target, 2), ff));
      int32_t v = step ? 0 : operand_register(value, ff);
      int32_t s = ff++;
      generate_send(ScriptValue::from_int(object), child_of(target, 1), secondary, null_value, null_value, flags, ff, s,
                    1);
      apply(s, s, v, ff);
      generate_property_store(ScriptValue::from_int(object), child_of(target, 1), secondary, ScriptValue::from_int(s),
                              flags, ff, s, 0);
      return;
    }
    default:
      // Any other kind of target is reported as XCE1012 and generates no code.
      report("XCE1012");
      return;
  }
}

// A compound assignment to a file variable: the variable is read before
// the operand is computed, since computing it may run code that assigns the
// variable; an operand that needs no code lets update_file_var read the
// variable itself. The set_file_var after it stores what the operator
// fallback leaves in the value register.
void CodeGenerator::generate_file_variable_update(const Resolution& variable, Opcode op, const ScriptValue& value,
                                                  int32_t ff) {
  int32_t operand = 0;
  // in_place holds for ++ and -- (a null value) and for operands readable without code. In that
  // case UPDATE_READS_VARIABLE tells update_file_var to load the variable itself, and no read is
  // emitted before it.
  bool in_place = !value.truthy() || operand_in_place(value, &operand);
  // r holds the variable's current value when it is read here, and the new value is left in it for
  // the store below.
  int32_t r = ff++;
  if (!in_place) {
    emit(OP_GET_FILE_VAR, {sb(1, r), uw(1, variable.index)});
    operand = operand_register(value, ff);
  }
  emit(OP_UPDATE_FILE_VAR, {sb(1, r), uw(1, variable.index), sb(4, operand), ub(5, op), sb(6, ff),
                            ub(7, in_place ? UPDATE_READS_VARIABLE : 0)});
  emit(OP_SET_FILE_VAR, {sb(1, r), uw(1, variable.index)});
}
