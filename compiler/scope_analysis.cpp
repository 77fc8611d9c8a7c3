// Scope analysis: the first pass builds the scope tree and declares names,
// the second flags the variables in use and drops the unused ones of blocks,
// then frame needs and registers are laid out. During generation the scopes
// are entered again by the tree node that opens them, so that generation
// order (a loop condition twice, the next part after the body) never drifts
// from the walk. Visibility is saved on each entry and restored on leaving.
#include "compiler/code_generator.h"
#include "compiler/compile_driver.h"

#include <algorithm>

#include "compiler/tree_tags.h"
#include "runtime/code/code.h"
#include "runtime/vm/debug_state.h"
#include "runtime/text/identifiers.h"
#include "runtime/library/map.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"

// The compile-time value of a condition: undefined means "not constant".
ScriptValue constant_condition(const ScriptValue& node) {
  if (!node.truthy()) return null_value;
  switch (tag_of(node)) {
    case TAG_NULL:
      return null_value;
    case TAG_TRUE:
      return ScriptValue::from_bool(true);
    case TAG_FALSE:
      return ScriptValue::from_bool(false);
    case TAG_NUMBER:
      return child_of(node, 0);
    case TAG_STRING:
      if (child_of(node, 0).is_int() && child_of(node, 0).int_bits() == 0) return child_of(node, 1);
      return undefined_value;
    default:
      return undefined_value;
  }
}

// Whether a name or member name is "eval": code that may call it can have
// source evaluated in its frame, which reads the frame's variables by name.
bool names_eval(const ScriptValue& name) { return name.is_string() && string_view_of(name) == "eval"; }

// The pass that walks the tree twice in one order: first to declare, then
// to flag references. Both open or re-enter the same scopes at the same
// nodes.
class ScopePass {
 public:
  ScopePass(CodeGenerator& g, bool declaring) : g_(g), declaring_(declaring) {}

  void walk(const ScriptValue& value) {
    const TreeNode* node = as_tree_node(value);
    if (!node || g_.stack_exhausted(node->line)) return;
    int32_t tag = node->int_tag();
    switch (tag) {
      case TAG_TOPLEVEL:
        toplevel(node);
        return;
      case TAG_NAME:
        if (!declaring_) {
          g_.flag_referenced(node->child(0));
          if (names_eval(node->child(0))) g_.expose_scopes_to_eval();
        }
        return;
      case TAG_FUN:
        function(node);
        return;
      case TAG_CLASS:
        klass(node);
        return;
      case TAG_CATCH_VALUE:
        walk(node->child(0));
        scoped(node, [&] {
          catch_variable(node->child(1), node->line);
          walk(node->child(2));
        });
        return;
      case TAG_TRY:
        walk(node->child(0));
        if (node->child(2).truthy()) {
          scoped(node, [&] {
            catch_variable(node->child(1), node->line);
            walk(node->child(2));
          });
        }
        walk(node->child(3));
        return;
      case TAG_IF:
        scoped(node, [&] {
          ScriptValue constant = constant_condition(node->child(0));
          if (constant.is_undefined())
            walk_children(node);
          else
            walk(constant.truthy() ? node->child(1) : node->child(2));
        });
        return;
      case TAG_LOOP:
        scoped(node, [&] {
          if (declaring_) g_.declare_name(ScriptIdentifier("first_step"), true, node->line);
          walk_children(node);
        });
        return;
      case TAG_BLOCK:
      case TAG_SWITCH:
        scoped(node, [&] { walk_children(node); });
        return;
      case TAG_DEFINE:
        define(node);
        return;
      case TAG_MULTI_DEFINE:
        multi_define(node);
        return;
      case TAG_IVAR_DECL:
        return;  // its initialiser lives on in auto_initialize
      default:
        break;
    }
    if (!declaring_ &&
        (tag == TAG_INC || tag == TAG_DEC || (tag >= TAG_ADD_ASSIGN && tag <= TAG_USHR_ASSIGN) || tag == TAG_ASSIGN)) {
      reference_target(node->child(0));
      walk(node->child(1));
      return;
    }
    if (!declaring_ && (tag == TAG_SEND || tag == TAG_SEND_Q || tag == TAG_MEMBER || tag == TAG_MEMBER_Q) &&
        names_eval(node->child(1)))
      g_.expose_scopes_to_eval();
    if (!declaring_ && tag == TAG_MULTI_ASSIGN) {
      const TreeNode* targets = as_tree_node(node->child(0));
      for (int32_t i = 0; targets && i < targets->size(); ++i) reference_target(targets->child(i));
      walk(node->child(1));
      return;
    }
    walk_children(node);
  }

 private:
  void walk_children(const TreeNode* node) {
    for (int32_t i = 0; i < node->size(); ++i) walk(node->child(i));
  }

  template <class F>
  void scoped(const TreeNode* node, F body, int32_t kind = SCOPE_BLOCK) {
    if (declaring_)
      g_.open_scope(kind, node);
    else
      g_.enter_scope_info(g_.scope_of(node));
    body();
    if (declaring_)
      g_.scope_stack_.pop_back();
    else
      leave();
  }

  // The second pass's leave: visibility back as it was at entry, and a
  // block keeps only the variables something uses.
  void leave() {
    ScopeInfo* s = g_.scope_stack_.back();
    for (VariableInfo& v : s->variables) v.visible = v.saved_visible;
    if (s->kind == SCOPE_BLOCK) {
      std::vector<VariableInfo> kept;
      for (VariableInfo& v : s->variables)
        if (v.referenced) kept.push_back(v);
      s->variables = std::move(kept);
    }
    g_.scope_stack_.pop_back();
  }

  void toplevel(const TreeNode* node) {
    if (declaring_) {
      g_.root_scope_ = g_.open_scope(SCOPE_FUNCTION, nullptr);
      g_.open_scope(SCOPE_TOPLEVEL, node);
    } else {
      g_.enter_scope_info(g_.root_scope_);
      g_.enter_scope_info(g_.scope_of(node));
    }
    walk(node->child(0));
    if (declaring_) {
      g_.scope_stack_.pop_back();
      g_.scope_stack_.pop_back();
    } else {
      leave();
      leave();
    }
  }

  void catch_variable(const ScriptValue& name, int32_t line) {
    if (declaring_)
      g_.declare_name(name, true, line);
    else
      g_.flag_referenced(name);
  }

  void function(const TreeNode* node) {
    scoped(
        node,
        [&] {
          const TreeNode* params = as_tree_node(node->child(1));
          for (int32_t i = 0; params && i < params->size(); ++i) {
            const ScriptValue& pair = params->child(i);
            const ScriptValue& name = child_of(pair, 0);
            int32_t t = tag_of(name);
            if (declaring_ && (t == TAG_NAME || t == TAG_IVAR))
              g_.declare_name(child_of(name, 0), true, as_tree_node(name)->line);
            walk(child_of(pair, 1));
          }
          if (declaring_ && node->child(2).truthy()) g_.declare_name(node->child(2), true, node->line);
          walk(node->child(3));
        },
        SCOPE_FUNCTION);
  }

  void klass(const TreeNode* node) {
    walk(node->child(1));
    scoped(
        node,
        [&] {
          const TreeNode* members = as_tree_node(node->child(2));
          for (int32_t i = 0; declaring_ && members && i < members->size(); ++i) {
            const TreeNode* m = as_tree_node(members->child(i));
            if (!m || m->int_tag() != TAG_MEMBER_DEFINE) continue;
            const ScriptValue& access = m->child(0);
            g_.declare_member(m->child(1), access.is_int() ? access.int_bits() : 0, m->child(2).truthy(), m->line);
          }
          walk(node->child(2));
        },
        SCOPE_CLASS);
  }

  void define(const TreeNode* node) {
    const ScriptValue& target = node->child(0);
    bool variable = tag_of(target) == TAG_NAME;
    if (declaring_) {
      if (variable)
        g_.declare_name(child_of(target, 0), false, node->line);
      else
        walk(target);
      walk(node->child(1));
      return;
    }
    if (!variable) walk(target);
    walk(node->child(1));
    if (variable) g_.make_visible(child_of(target, 0), true);
  }

  void multi_define(const TreeNode* node) {
    const TreeNode* targets = as_tree_node(node->child(0));
    for (int32_t i = 0; targets && i < targets->size(); ++i) {
      const ScriptValue& t = targets->child(i);
      if (tag_of(t) != TAG_NAME)
        walk(t);
      else if (declaring_)
        g_.declare_name(child_of(t, 0), false, node->line);
    }
    walk(node->child(1));
    if (declaring_) return;
    for (int32_t i = 0; targets && i < targets->size(); ++i) {
      const ScriptValue& t = targets->child(i);
      if (tag_of(t) != TAG_NAME) continue;
      g_.make_visible(child_of(t, 0), true);
      g_.flag_referenced(child_of(t, 0));
    }
  }

  void reference_target(const ScriptValue& target) {
    if (tag_of(target) == TAG_NAME)
      g_.flag_referenced(child_of(target, 0));
    else
      walk(target);
  }

  CodeGenerator& g_;
  bool declaring_;
};

ScopeInfo* CodeGenerator::open_scope(int32_t kind, const TreeNode* node) {
  all_scopes_.push_back(std::make_unique<ScopeInfo>());
  ScopeInfo* s = all_scopes_.back().get();
  s->kind = kind;
  if (!scope_stack_.empty()) scope_stack_.back()->children.push_back(s);
  if (node) scope_by_node_[node] = s;
  scope_stack_.push_back(s);
  return s;
}

ScopeInfo* CodeGenerator::scope_of(const TreeNode* node) const {
  auto it = scope_by_node_.find(node);
  return it == scope_by_node_.end() ? nullptr : it->second;
}

void CodeGenerator::free_scopes() {
  scope_stack_.clear();
  scope_by_node_.clear();
  all_scopes_.clear();
  root_scope_ = nullptr;
}

void CodeGenerator::collect_scopes(const ScriptValue& node) {
  ScopePass pass(*this, true);
  pass.walk(node);
}

void CodeGenerator::flag_references(const ScriptValue& node) {
  ScopePass pass(*this, false);
  pass.walk(node);
}

namespace {
// A second declaration of a name in one scope is reported where it stands;
// the first one stays in force.
bool reported_as_redeclared(CodeGenerator& g, const ScopeInfo& scope, const ScriptValue& name, int32_t line) {
  for (auto it = scope.variables.rbegin(); it != scope.variables.rend(); ++it) {
    if (ScriptValue::raw_equal(it->name, name)) {
      g.report("XCE1026", {{"name", name}}, line);
      return true;
    }
  }
  return false;
}
}  // namespace

void CodeGenerator::declare_name(const ScriptValue& name, bool visible, int32_t line) {
  ScopeInfo* s = current_scope();
  if (!s || !name.truthy() || reported_as_redeclared(*this, *s, name, line)) return;
  VariableInfo v;
  v.name = name;
  v.visible = visible;
  s->variables.push_back(v);
}

// Members of one name may coexist when they differ by secondary key, so
// only a member without one is checked for a duplicate.
void CodeGenerator::declare_member(const ScriptValue& name, int32_t accessibility, bool has_secondary, int32_t line) {
  ScopeInfo* s = current_scope();
  if (!s || (!has_secondary && reported_as_redeclared(*this, *s, name, line))) return;
  VariableInfo v;
  v.name = name;
  v.member = 1;
  v.visible = has_secondary;
  v.accessibility = accessibility;
  s->variables.push_back(v);
}

void CodeGenerator::compute_frames(ScopeInfo* scope) {
  if (stack_exhausted()) return;
  scope->holds_nested_scope = scope->kind != SCOPE_BLOCK;
  for (ScopeInfo* c : scope->children) {
    compute_frames(c);
    if (c->holds_nested_scope) scope->holds_nested_scope = 1;
  }
  scope->needs_frame = scope->kind == SCOPE_BLOCK && !scope->variables.empty() &&
                       (scope->holds_nested_scope || scope->seen_by_eval || debug_compile_mode());
}

// A class body runs on its enclosing function's registers, so a class scope
// adds none of its own: blocks inside it count on from the inherited base.
void CodeGenerator::compute_registers(ScopeInfo* scope, int32_t inherited) {
  if (stack_exhausted()) return;
  switch (scope->kind) {
    case SCOPE_CLASS:
      scope->base = inherited;
      break;
    case SCOPE_TOPLEVEL:
      scope->base = 0;
      break;
    case SCOPE_FUNCTION:
      scope->base = scope->count();
      break;
    default:
      scope->base = inherited + scope->count();
      break;
  }
  scope->need = scope->base;
  for (ScopeInfo* c : scope->children) {
    compute_registers(c, scope->base);
    if (c->need > scope->need) scope->need = c->need;
  }
}

// Entering by node: a node that opened no scope in the passes (something
// generation builds itself) gets an empty block so that entering and leaving
// stay paired.
void CodeGenerator::enter_block(const TreeNode* node) {
  ScopeInfo* s = node ? scope_of(node) : nullptr;
  if (!s) {
    all_scopes_.push_back(std::make_unique<ScopeInfo>());
    s = all_scopes_.back().get();
    if (node) scope_by_node_[node] = s;
  }
  enter_scope(s);
}

// A framed block gets its record and an enter_scope instruction; class,
// function and toplevel scopes get the record and names alone.
void CodeGenerator::enter_scope(ScopeInfo* s) {
  if (s->kind == SCOPE_BLOCK && !s->needs_frame) {
    enter_scope_info(s);
    return;
  }
  ScopeRecord record;
  record.position = uint32_t(code_length());
  record.kind = 0;
  record.flags = 0;
  record.variable_names = table_field(code_->identifiers.count);
  record.variable_count = table_field(s->count());
  record.register_offset = table_field(s->need + s->count() - s->base);
  for (const VariableInfo& v : s->variables) code_->identifiers.push_back(v.name);
  s->record_index = code_->scopes.count;
  if (s->kind == SCOPE_BLOCK) emit(OP_ENTER_SCOPE, {uw(1, s->record_index)});
  code_->scopes.push_back(&record);
  enter_scope_info(s);
}

void CodeGenerator::enter_scope_info(ScopeInfo* scope) {
  for (VariableInfo& v : scope->variables) v.saved_visible = v.visible;
  scope_stack_.push_back(scope);
}

void CodeGenerator::leave_block() {
  ScopeInfo* s = scope_stack_.back();
  if (s->kind == SCOPE_BLOCK && s->needs_frame) emit(OP_LEAVE_SCOPE, {});
  if (s->outer_access && s->record_index >= 0 && s->record_index < code_->scopes.count)
    code_->scopes.as<ScopeRecord>()[s->record_index].flags |= 1;
  for (VariableInfo& v : s->variables) v.visible = v.saved_visible;
  scope_stack_.pop_back();
}

// A member of a class is always reached through the class's frame, even
// from a framed block inside the class body.
Resolution CodeGenerator::resolve_name(const ScriptValue& name, bool force) {
  Resolution r;
  int32_t n = int32_t(scope_stack_.size());
  for (int32_t i = 0; i < n; ++i) {
    ScopeInfo* s = scope_stack_[std::size_t(n - 1 - i)];
    for (std::size_t j = 0; j < s->variables.size(); ++j) {
      VariableInfo& v = s->variables[j];
      if (!ScriptValue::raw_equal(v.name, name)) continue;
      if (!(r.crossed || v.visible || force)) continue;
      r.index = int32_t(j);
      r.variable = &v;
      if (s->kind == SCOPE_CLASS) r.crossed = true;
      r.member = v.member;
      r.file_local = s->kind == SCOPE_TOPLEVEL;
      r.in_function = !r.file_local;
      if (r.in_function && !r.crossed) r.reg = s->slot_register(int32_t(j));
      if (r.crossed && !r.file_local)
        for (int32_t k = 0; k < i; ++k) scope_stack_[std::size_t(n - 1 - k)]->outer_access = 1;
      return r;
    }
    if (s->kind == SCOPE_BLOCK) {
      if (s->needs_frame) ++r.depth;
    } else if (s->kind == SCOPE_FUNCTION) {
      r.crossed = true;
      ++r.depth;
    } else if (s->kind == SCOPE_CLASS) {
      ++r.depth;
    }
  }
  return r;
}

// A definition's variable was declared in the scope the definition stands
// in; looking only there keeps a removed variable from finding an outer one
// of the same name.
VariableInfo* CodeGenerator::find_in_current_scope(const ScriptValue& name, int32_t* index) {
  ScopeInfo* s = current_scope();
  if (!s) return nullptr;
  for (std::size_t j = 0; j < s->variables.size(); ++j) {
    if (ScriptValue::raw_equal(s->variables[j].name, name)) {
      if (index) *index = int32_t(j);
      return &s->variables[j];
    }
  }
  return nullptr;
}

void CodeGenerator::make_visible(const ScriptValue& name, bool flag) {
  for (auto s = scope_stack_.rbegin(); s != scope_stack_.rend(); ++s) {
    for (auto v = (*s)->variables.rbegin(); v != (*s)->variables.rend(); ++v) {
      if (ScriptValue::raw_equal(v->name, name)) {
        v->visible = flag;
        return;
      }
    }
  }
}

void CodeGenerator::flag_referenced(const ScriptValue& name) {
  bool passed_function = false;
  for (auto s = scope_stack_.rbegin(); s != scope_stack_.rend(); ++s) {
    for (auto v = (*s)->variables.rbegin(); v != (*s)->variables.rend(); ++v) {
      if (ScriptValue::raw_equal(v->name, name) && (v->visible || passed_function)) {
        v->referenced = 1;
        return;
      }
    }
    if ((*s)->kind == SCOPE_FUNCTION) passed_function = true;
  }
}

// A call of eval may evaluate source that names any variable in sight, so
// every scope around the call keeps all its variables (none is dropped as
// unused), a block gets a frame for them to be found by name, and every
// closure on the way out captures its scope, as a use of an outer variable
// would make it.
void CodeGenerator::expose_scopes_to_eval() {
  for (ScopeInfo* s : scope_stack_) {
    if (s->kind == SCOPE_TOPLEVEL || s == root_scope_) continue;
    s->seen_by_eval = 1;
    s->outer_access = 1;
    for (VariableInfo& v : s->variables) v.referenced = 1;
  }
}

// Whether leave_scopes_to(depth, 0, ...) emits nothing: no finally part to
// run and no block scope with a frame to leave on the way out.
bool CodeGenerator::leaves_without_code(int32_t depth) const {
  for (const FinallyRecord& f : function_states_.back()->finals)
    if (f.depth >= depth) return false;
  for (int32_t k = scope_depth(); k > depth && k >= 1; --k) {
    const ScopeInfo* s = scope_stack_[std::size_t(k - 1)];
    if (s->kind == SCOPE_BLOCK && s->needs_frame) return false;
  }
  return true;
}

// Unwinding for return, break and continue: from the innermost level down to
// `depth`, each try still live (recorded at or after `finally_floor`) runs
// its finally part through a detour, each finally part being left drops
// what it finds on the value stack, and each framed block is left. A detour
// out of a catch body also drops the resume position that the unwinder left
// on the value stack. Values being returned (`count` registers from `first`)
// ride on the value stack across the detours, since a finally part is free
// to use every register; the resume positions lie below them and are
// dropped after they come back. Where a try has a fixed entry, they ride as
// one value, which is then the one its finally part finds under its return
// position. `first + count` onwards serve as scratch.
void CodeGenerator::leave_scopes_to(int32_t depth, int32_t finally_floor, int32_t first, int32_t count) {
  std::vector<FinallyRecord>& finals = function_state().finals;
  bool detours = false, fixed = false;
  for (std::size_t i = std::size_t(std::max(finally_floor, 0)); i < finals.size(); ++i) {
    if (finals[i].depth < depth) continue;
    detours = detours || finals[i].part != TryPart::FINALLY;
    fixed = fixed || finals[i].fixed_entry;
  }
  bool hold = detours && count > 0;
  int32_t scratch = first + count;
  if (hold) push_held_values(first, count, fixed);
  int32_t pending_drops = 0;
  for (int32_t k = scope_depth(); k >= depth; --k) {
    for (int32_t i = int32_t(finals.size()) - 1; i >= finally_floor; --i) {
      const FinallyRecord f = finals[std::size_t(i)];
      if (f.depth != k) continue;
      if (f.part == TryPart::FINALLY) {
        // The part's return position and the value under it; the
        // held values (one value here) stay on top.
        if (hold) emit_stack_pop(scratch);
        emit_stack_pop(scratch + 1);
        emit_stack_pop(scratch + 1);
        if (hold) emit_stack_push(scratch);
        continue;
      }
      // A fixed entry needs one value under the return position: the
      // held one, or any.
      bool pad = f.fixed_entry && !hold;
      if (pad) emit_stack_push(scratch);
      int32_t back = new_label();
      emit_push_return(back);
      emit(OP_LEAVE_TRY, {});
      place_label(back);
      if (pad) emit_stack_pop(scratch);
      if (f.part != TryPart::CATCH || f.fixed_entry) continue;
      if (hold)
        ++pending_drops;
      else
        emit_stack_pop(scratch);
    }
    if (k > depth && k >= 1) {
      ScopeInfo* s = scope_stack_[std::size_t(k - 1)];
      if (s->kind == SCOPE_BLOCK && s->needs_frame) emit(OP_LEAVE_SCOPE, {});
    }
  }
  if (!hold) return;
  pop_held_values(first, count, fixed);
  for (int32_t i = 0; i < pending_drops; ++i) emit_stack_pop(scratch);
}

// As one value when `as_one`: the value itself, or an Array of them.
void CodeGenerator::push_held_values(int32_t first, int32_t count, bool as_one) {
  if (!as_one || count == 1) {
    for (int32_t i = 0; i < count; ++i) emit_stack_push(first + i);
    return;
  }
  int32_t array = first + count;
  emit(OP_NEW_ARRAY, {sb(1, array)});
  for (int32_t i = 0; i < count; ++i) emit(OP_ARRAY_PUSH, {sb(1, array), sb(2, first + i)});
  emit_stack_push(array);
}

void CodeGenerator::pop_held_values(int32_t first, int32_t count, bool as_one) {
  if (!as_one || count == 1) {
    for (int32_t i = count - 1; i >= 0; --i) emit_stack_pop(first + i);
    return;
  }
  int32_t array = first + count, index = array + 1;
  emit_stack_pop(array);
  for (int32_t i = 0; i < count; ++i) {
    emit(OP_LOAD_SMALL_INT, {sb(1, index), sb(2, i)});
    emit(OP_INDEX_GET, {sb(1, first + i), sb(2, array), sb(3, index), sb(4, index + 1)});
  }
}

void CodeGenerator::read_variable(const ScriptValue& name, int32_t dst) {
  Resolution r = resolve_name(name, false);
  if (!r.found()) {
    int32_t id = identifier_index(name);
    emit(OP_GET_FILE_VAR_BY_NAME, {sb(1, dst), uw(1, id)});
    map_of(implicit_map_)->insert(ScriptValue::from_int(id), ScriptValue::from_int(current_line()));
  } else if (r.file_local) {
    emit(OP_GET_FILE_VAR, {sb(1, dst), uw(1, r.index)});
  } else if (r.crossed) {
    emit(OP_GET_LOCAL, {sb(1, dst), uw(1, r.index), ub(4, r.depth)});
  } else {
    emit_move(dst, r.reg);
  }
}

void CodeGenerator::store_variable(int32_t src, const ScriptValue& name) {
  Resolution r = resolve_name(name, false);
  if (!r.found()) {
    if (eval_mode())
      emit(OP_SET_FILE_VAR_BY_NAME, {sb(1, src), uw(1, identifier_index(name))});
    else
      report("XCE1009", {{"name", name}});
  } else if (r.file_local) {
    emit(OP_SET_FILE_VAR, {sb(1, src), uw(1, r.index)});
  } else {
    if (r.member) report("XCE1019", {{"name", name}});
    if (r.crossed)
      emit(OP_SET_LOCAL, {sb(1, src), uw(1, r.index), ub(4, r.depth)});
    else
      emit_move(r.reg, src);
  }
}
