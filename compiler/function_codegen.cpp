// Function and class literals: their records, parameters with defaults,
// the accessor shortcuts, class bodies with their members, instance
// variables, and the pre-pass that rewrites class bodies (accessors and
// auto_initialize) and names literals after what receives them.
#include "compiler/code_generator.h"
#include "compiler/tree_tags.h"
#include "runtime/code/code.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"

namespace {
// Joins a prefix to the text of a name and makes a new identifier from it, so "set_" with "size"
// gives "set_size". It builds both the setter names and the "_name" spelling used in error
// reports.
ScriptValue prefixed(const char* prefix, const ScriptValue& name) {
  std::string text(prefix);
  text += string_view_of(name);
  return ScriptIdentifier(text.c_str(), uint32_t(text.size()));
}

// Gives a function or class literal without a name the name it is bound to.
void name_literal(const ScriptValue& value, const ScriptValue& name) {
  // Only fills an empty name slot, so a literal that already has a name keeps it. The slot is
  // child 4 of a TAG_FUN node and child 3 of a TAG_CLASS node. Any other value, or a name that is
  // not a string, leaves the tree unchanged.
  TreeNode* literal = as_tree_node(value);
  if (!literal || !name.is_string()) return;
  int32_t slot = literal->int_tag() == TAG_FUN ? 4 : literal->int_tag() == TAG_CLASS ? 3 : -1;
  if (slot < 0 || literal->child(slot).truthy()) return;
  literal->set_child_at(slot, name);
}

// The body, or the single statement of a block body.
ScriptValue single_statement(const ScriptValue& body) {
  // A block with exactly one statement yields that statement. A block with none or several yields
  // null. Any other body is returned as is. generate_fun uses the result to spot accessor
  // shortcuts.
  if (tag_of(body) != TAG_BLOCK) return body;
  const TreeNode* list = as_tree_node(child_of(body, 0));
  return list && list->size() == 1 ? list->child(0) : null_value;
}
}  // namespace

// Walks the whole tree recursively. Each class gets its generated members before its bases and
// members are walked, so the getters and setters built here are also visited.
void CodeGenerator::expand_class_sugar(const ScriptValue& value) {
  TreeNode* node = as_tree_node(value);
  if (!node || stack_exhausted(node->line)) return;
  int32_t tag = node->int_tag();
  if (tag == TAG_CLASS) {
    const ScriptValue& kind_value = node->child(0);
    // Members generated for a singleton become plain functions. In every other class they become
    // methods.
    int32_t kind = kind_value.is_int() && kind_value.int_bits() == KIND_SINGLETON ? KIND_FUN : KIND_METHOD;
    ScriptValue members = node->child(2);
    if (!as_tree_node(members)) {
      members = make_node_at(node->line, TAG_LIST, {});
      node->set_child_at(2, members);
    }
    TreeNode* list = as_tree_node(members);
    ScriptValue initialisers = make_node_at(node->line, TAG_LIST, {});
    // The loop stops at the member count taken before it starts, so the getters and setters pushed
    // during the loop are not scanned again as declarations.
    int32_t original = list->size();
    for (int32_t i = 0; i < original; ++i) {
      const TreeNode* decl = as_tree_node(list->child(i));
      if (!decl || decl->int_tag() != TAG_IVAR_DECL) continue;
      int32_t line = decl->line;
      const ScriptValue& name = decl->child(1);
      auto ivar = [&] { return make_node_at(line, TAG_IVAR, {name}); };
      // Each declared initial value becomes an assignment to the instance variable, and these are
      // collected for auto_initialize.
      if (decl->child(2).truthy())
        as_tree_node(initialisers)->push(make_node_at(line, TAG_ASSIGN, {ivar(), decl->child(2)}));
      // Only a declaration whose first child is an int, used as the access value, gets accessors.
      // For "_size" this adds a getter named "size" that returns the variable, and a setter
      // "set_size(value)" that assigns it.
      if (!decl->child(0).is_int()) continue;
      ScriptValue access = decl->child(0);
      ScriptValue getter_body = make_node_at(line, TAG_RETURN, {make_node_at(line, TAG_LIST, {ivar()})});
      ScriptValue getter =
          make_node_at(line, TAG_FUN,
                       {ScriptValue::from_int(kind), make_node_at(line, TAG_LIST, {}), null_value, getter_body, name});
      list->push(make_node_at(line, TAG_MEMBER_DEFINE, {access, name, null_value, getter}));
      ScriptValue parameter_name = ScriptIdentifier("value");
      ScriptValue parameter = make_node_at(
          line, TAG_LIST, {make_node_at(line, TAG_LIST, {make_node_at(line, TAG_NAME, {parameter_name}), null_value})});
      ScriptValue setter_body =
          make_node_at(line, TAG_ASSIGN, {ivar(), make_node_at(line, TAG_NAME, {parameter_name})});
      ScriptValue setter_name = prefixed("set_", name);
      ScriptValue setter =
          make_node_at(line, TAG_FUN, {ScriptValue::from_int(kind), parameter, null_value, setter_body, setter_name});
      list->push(make_node_at(line, TAG_MEMBER_DEFINE, {access, setter_name, null_value, setter}));
    }
    ScriptValue auto_name = ScriptIdentifier("auto_initialize");
    ScriptValue auto_value;
    // With no initial values, auto_initialize is still defined, as a null member. Otherwise it is
    // a parameterless function whose block runs every collected assignment.
    if (as_tree_node(initialisers)->size() == 0)
      auto_value = make_node_at(node->line, TAG_NULL, {});
    else
      auto_value = make_node_at(node->line, TAG_FUN,
                                {ScriptValue::from_int(kind), make_node_at(node->line, TAG_LIST, {}), null_value,
                                 make_node_at(node->line, TAG_BLOCK, {initialisers}), auto_name});
    list->insert_below_top(list->size(), make_node_at(node->line, TAG_MEMBER_DEFINE,
                                                      {ScriptValue::from_int(0), auto_name, null_value, auto_value}));
    expand_class_sugar(node->child(1));
    expand_class_sugar(members);
    return;
  }
  // An assignment or definition to a plain name names the anonymous literal on its right, as in "f
  // = fun ...".
  if ((tag == TAG_ASSIGN || tag == TAG_DEFINE) && tag_of(node->child(0)) == TAG_NAME)
    name_literal(node->child(1), child_of(node->child(0), 0));
  if (tag == TAG_MEMBER_DEFINE) name_literal(node->child(3), node->child(1));
  for (int32_t i = 0; i < node->size(); ++i) expand_class_sugar(node->child(i));
}

// Outside any class this is 0.
int32_t CodeGenerator::current_class_record() const {
  return class_states_.empty() ? 0 : class_states_.back()->record_index;
}

// Searches only the innermost class's instance variables, one by one. In eval mode a non-strict
// lookup returns -1, and callers then fall back to access by name. Otherwise an unknown name is
// reported as XCE1023, and 0 is returned so that generation can go on.
int32_t CodeGenerator::instance_variable_index(const ScriptValue& name, bool strict) {
  if (!class_states_.empty()) {
    const std::vector<ScriptValue>& names = class_states_.back()->instance_variables;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (ScriptValue::raw_equal(names[i], name)) return int32_t(i);
  }
  if (!strict && eval_mode()) return -1;
  report("XCE1023", {{"name", prefixed("_", name)}});
  return 0;
}

// A known index gives a field access through the class record. -1 gives a lookup by identifier.
void CodeGenerator::get_instance_variable(const ScriptValue& name, int32_t dst) {
  int32_t index = instance_variable_index(name, false);
  if (index < 0)
    emit(OP_GET_FIELD_BY_NAME, {sb(1, dst), uw(1, identifier_index(name))});
  else
    emit(OP_GET_FIELD, {sb(1, dst), uw(1, current_class_record()), ub(4, index)});
}

void CodeGenerator::set_instance_variable(const ScriptValue& name, int32_t src) {
  int32_t index = instance_variable_index(name, false);
  if (index < 0)
    emit(OP_SET_FIELD_BY_NAME, {sb(1, src), uw(1, identifier_index(name))});
  else
    emit(OP_SET_FIELD, {sb(1, src), uw(1, current_class_record()), ub(4, index)});
}

// Scans the parameters first. Each name must be a plain name or an instance variable. A required
// parameter after an optional one is reported at that parameter's own line.
int32_t CodeGenerator::generate_fun(const TreeNode* node, int32_t ff, int32_t dst) {
  (void)ff;
  const TreeNode* params = as_tree_node(node->child(1));
  int32_t count = params ? params->size() : 0;
  int32_t required = 0, optional = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ScriptValue& pair = params->child(i);
    int32_t name_tag = tag_of(child_of(pair, 0));
    if (name_tag != TAG_NAME && name_tag != TAG_IVAR) {
      report("XCE1004");
      return 0;
    }
    if (child_of(pair, 1).truthy()) {
      ++optional;
    } else {
      // Named after the parameter's own line: a parameter list may
      // run over several lines of one statement.
      if (optional) report("XCE1005", {}, as_tree_node(child_of(pair, 0))->line);
      ++required;
    }
  }
  bool rest = node->child(2).truthy();
  ScriptValue only = single_statement(node->child(3));
  // The accessor shortcuts generate no statement, so an unknown instance
  // variable is reported at the body statement's line.
  const TreeNode* only_node = as_tree_node(only);
  lines_.push_back(only_node && only_node->line ? only_node->line : current_line());
  // Two shapes compile to a single OP_NEW_ACCESSOR instead of a closure. One is a setter "|v| _x =
  // v" with exactly one required parameter, flagged 1. The other is a getter with no parameters
  // whose body returns just "_x", flagged 0. Their lookup is strict, so an unknown variable is
  // always reported.
  bool shortcut = false;
  if (!rest && required == 1 && optional == 0 && tag_of(only) == TAG_ASSIGN && tag_of(child_of(only, 0)) == TAG_IVAR &&
      tag_of(child_of(only, 1)) == TAG_NAME &&
      ScriptValue::raw_equal(child_of(child_of(only, 1), 0), child_of(child_of(params->child(0), 0), 0))) {
    int32_t index = instance_variable_index(child_of(child_of(only, 0), 0), true);
    emit(OP_NEW_ACCESSOR, {sb(1, dst), ub(2, 1), ub(3, index), uw(2, current_class_record())});
    shortcut = true;
  } else if (!rest && count == 0 && tag_of(only) == TAG_RETURN) {
    const TreeNode* values = as_tree_node(child_of(only, 0));
    if (values && values->size() == 1 && tag_of(values->child(0)) == TAG_IVAR) {
      int32_t index = instance_variable_index(child_of(values->child(0), 0), true);
      emit(OP_NEW_ACCESSOR, {sb(1, dst), ub(2, 0), ub(3, index), uw(2, current_class_record())});
      shortcut = true;
    }
  }
  lines_.pop_back();
  if (shortcut) return 1;

  function_states_.push_back(std::make_unique<FunctionState>());
  function_state().entry_depth = scope_depth();
  FunctionRecord record;
  // The body is emitted inline straight after the OP_NEW_CLOSURE instruction, so the body starts
  // at the current length plus that instruction's size.
  record.position = uint32_t(code_length() + opcode_words[OP_NEW_CLOSURE]);
  record.kind = uint8_t(node->child(0).is_int() ? node->child(0).int_bits() : KIND_FUN);
  // Bit value 2 marks a rest parameter. Bit value 1, for outer access, is set only after the body
  // is generated.
  record.flags = rest ? 2 : 0;
  enter_block(node);
  ScopeInfo* scope = current_scope();
  record.variable_names = table_field(code_->identifiers.count);
  for (const VariableInfo& v : scope->variables) code_->identifiers.push_back(v.name);
  record.variable_count = table_field(scope->count());
  record.register_offset = table_field(scope->need + scope->count() - scope->base);
  record.generator_data = 256;
  record.frame_size = table_field(scope->need);
  record.name = table_field(identifier_index(node->child(4)));
  // Both parameter counts are stored in single bytes, so counts above 255 are reported.
  if (required > 255 || count > 255) report("XCE1027");
  record.min_params = uint8_t(required);
  record.max_params = uint8_t(count);
  // The index is taken before the push, because the local record is stored now and patched later
  // through this index.
  int32_t index = code_->functions.count;
  code_->functions.push_back(&record);

  // The label placed after the body is fixed up into the closure instruction's offset operand, so
  // that operand refers to the end of the inline body.
  int32_t after = new_label();
  add_label_fixup(4, after);
  emit(OP_NEW_CLOSURE, {sb(1, dst), uw(1, index), sw(2, 0)});
  for (int32_t j = 0; j < count; ++j) {
    const ScriptValue& pair = params->child(j);
    const ScriptValue& name = child_of(child_of(pair, 0), 0);
    if (!child_of(pair, 1).truthy()) {
      make_visible(name, true);
      continue;
    }
    // A parameter with a default tests its register for undefined. The branch's two targets are
    // the default code placed right after it, which writes into the parameter's own register, and
    // the point after that code.
    int32_t use_default = new_label(), given = new_label();
    Resolution r = resolve_name(name, true);
    add_label_fixup(2, use_default);
    add_label_fixup(4, given);
    emit(OP_BRANCH_IF_UNDEFINED, {sb(1, r.reg), sw(1, 0), sw(2, 0)});
    place_label(use_default);
    generate_into(child_of(pair, 1), 0, r.reg, 1);
    place_label(given);
  }
  // Instance-variable parameters such as "_x" are copied into the instance variable only after all
  // defaults are applied.
  for (int32_t j = 0; j < count; ++j) {
    const ScriptValue& name_node = child_of(params->child(j), 0);
    if (tag_of(name_node) != TAG_IVAR) continue;
    const ScriptValue& name = child_of(name_node, 0);
    generate_statement(make_node(TAG_ASSIGN, {make_node(TAG_IVAR, {name}), make_node(TAG_NAME, {name})}));
  }
  generate_statement(node->child(3));
  leave_scopes_to(function_state().entry_depth + 1, 0, 0, 0);
  emit(OP_RETURN_VALUES, {sb(1, 0), ub(2, 0)});
  place_label(after);
  resolve_labels();
  // Whether the body reached outer variables is known only now, so the stored record is patched
  // through its index.
  if (scope->outer_access) code_->functions.as<FunctionRecord>()[index].flags |= 1;
  leave_block();
  function_states_.pop_back();
  return 1;
}

// Base expressions are evaluated into consecutive registers, ff, ff+1 and so on, before the class
// scope is entered.
int32_t CodeGenerator::generate_class(const TreeNode* node, int32_t ff, int32_t dst) {
  function_states_.push_back(std::make_unique<FunctionState>());
  function_state().entry_depth = scope_depth();
  const TreeNode* bases = as_tree_node(node->child(1));
  int32_t base_count = bases ? bases->size() : 0;
  for (int32_t i = 0; i < base_count; ++i) generate_value(bases->child(i), ff + i);
  enter_block(node);
  ScopeInfo* scope = current_scope();
  // The class state is pushed before any member is generated, so methods compiled below resolve
  // "_x" against this class's variables and record.
  class_states_.push_back(std::make_unique<ClassState>());
  ClassState& state = *class_states_.back();
  state.record_index = code_->classes.count;
  const TreeNode* members = as_tree_node(node->child(2));
  // The instance variable names are appended to the identifier table in one contiguous run that
  // starts here. The record points at this run and gives its length.
  int32_t first_instance_variable = code_->identifiers.count;
  for (int32_t i = 0; members && i < members->size(); ++i) {
    const TreeNode* m = as_tree_node(members->child(i));
    if (!m || m->int_tag() != TAG_IVAR_DECL) continue;
    state.instance_variables.push_back(m->child(1));
    code_->identifiers.push_back(m->child(1));
  }
  ClassRecord record;
  record.position = uint32_t(code_length());
  record.kind = uint8_t(node->child(0).is_int() ? node->child(0).int_bits() : KIND_CLASS);
  // The members' names are the ones entering the class scope listed.
  const ScopeRecord* scope_record =
      scope->record_index >= 0 ? code_->scopes.as<ScopeRecord>() + scope->record_index : nullptr;
  record.variable_names = scope_record ? scope_record->variable_names : 0;
  record.variable_count = table_field(scope->count());
  record.register_offset = 0;
  record.instance_variable_count = table_field(int32_t(state.instance_variables.size()));
  record.instance_variable_names = table_field(first_instance_variable);
  // This field holds the identifier index of the class's name.
  record.generator_data = table_field(identifier_index(node->child(3)));
  if (base_count > 255) report("XCE1027");
  record.base_count = uint8_t(base_count);
  emit(OP_BEGIN_CLASS, {sb(1, ff), uw(1, state.record_index)});
  code_->classes.push_back(&record);
  int32_t number = 0;
  // Each member is generated the same way. Its value goes to ff and its secondary key goes to
  // ff+1, or a special value is loaded when there is no key. The member number counts only member
  // definitions, so instance variable declarations do not advance it.
  for (int32_t i = 0; members && i < members->size(); ++i) {
    const TreeNode* m = as_tree_node(members->child(i));
    if (!m || m->int_tag() != TAG_MEMBER_DEFINE) continue;
    generate_value(m->child(3), ff);
    if (m->child(2).truthy())
      generate_into(m->child(2), ff + 2, ff + 1, 1);
    else
      emit_load_special(ff + 1, 1);
    const ScriptValue& access = m->child(0);
    emit(OP_DEFINE_IN_CLASS, {uw(1, number), uw(2, identifier_index(m->child(1))), sb(6, ff + 1),
                              ub(7, access.is_int() ? access.int_bits() : 0), sb(8, ff)});
    ++number;
  }
  int32_t record_index = state.record_index;
  // As for functions, the outer-access flag is patched into the stored record after all members
  // are generated.
  if (scope->outer_access) code_->classes.as<ClassRecord>()[record_index].flags |= 1;
  emit(OP_END_CLASS, {sb(1, dst)});
  resolve_labels();
  class_states_.pop_back();
  leave_block();
  function_states_.pop_back();
  return 1;
}
