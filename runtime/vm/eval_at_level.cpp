#include "runtime/vm/eval_at_level.h"

#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/function.h"
#include "runtime/vm/interpreter.h"

namespace {
// A frame of some interpreter on the chain, with where it sits in it.
struct LocatedFrame {
  Interpreter* owner = nullptr;
  int32_t index = -1;
  const CallFrame* frame() const { return owner ? owner->frames[index] : nullptr; }
};

// Levels count every frame, native and root frames included, so a fiber's
// own root frame lies between its function and whoever resumed it.
LocatedFrame frame_at_level(Interpreter* top, int32_t level) {
  if (level < 0) return {};
  for (Interpreter* in = top; in; in = in->parent) {
    int32_t count = in->frames.size();
    if (level < count) return {in, count - 1 - level};
    level -= count;
  }
  return {};
}

// Looks the name up among a scope object's own variables (a Frame's declared
// names, or a class body's members). Writes only go to plain frames.
ScriptValue* variable_in_scope(const ScriptValue& scope, const ScriptValue& name, bool for_write) {
  if (scope.type() != TYPE_OBJECT) return nullptr;
  ObjectHeader* object = scope.object();
  if (!object->ops->scope_object() || !object->ops->find_member) return nullptr;
  if (for_write && object->ops != &Frame::ops) return nullptr;
  uint32_t access = 0;
  const ScriptValue* found = object->ops->find_member(object, name, undefined_value, false, &access, nullptr);
  return found == &undefined_value ? nullptr : const_cast<ScriptValue*>(found);
}

// The frame's open scopes are those entered after it was pushed and before
// the frame above it was.
ScriptValue* variable_in_open_scopes(const LocatedFrame& at, const ScriptValue& name, bool for_write) {
  Interpreter* in = at.owner;
  int32_t begin = at.frame()->scope_base;
  int32_t end = at.index + 1 < in->frames.size() ? in->frames[at.index + 1]->scope_base : in->scope_stack.size();
  for (int32_t i = end - 1; i >= begin; --i)
    if (ScriptValue* slot = variable_in_scope(in->scope_frame(i, at.frame()->code), name, for_write)) return slot;
  return nullptr;
}

// The chain a closure captured: each scope's parent is the one around it.
ScriptValue* variable_in_outer_chain(const ScriptValue& outer, const ScriptValue& name, bool for_write) {
  for (ScriptValue scope = outer; scope.type() == TYPE_OBJECT && scope.object()->ops->scope_object();
       scope = static_cast<Frame*>(scope.object())->parent) {
    if (ScriptValue* slot = variable_in_scope(scope, name, for_write)) return slot;
  }
  return nullptr;
}

// File-level variables, and whatever the unit inherits (builtin).
const ScriptValue* variable_in_unit(Code* unit, const ScriptValue& name) {
  if (!unit) return nullptr;
  uint32_t access = 0;
  const ScriptValue* found = unit->find_member(name, undefined_value, true, &access, nullptr);
  return found == &undefined_value ? nullptr : found;
}

// The frame at that level when it runs a script function, else an empty one.
LocatedFrame evaluated_frame(Interpreter* in, int32_t level) {
  LocatedFrame at = frame_at_level(in, level);
  return at.frame() && as_script_function(at.frame()->fun) ? at : LocatedFrame{};
}

// A variable of the frame's scopes: the open ones, then those it closed over.
ScriptValue* variable_in_scopes(const LocatedFrame& at, const ScriptValue& name, bool for_write) {
  if (ScriptValue* slot = variable_in_open_scopes(at, name, for_write)) return slot;
  return variable_in_outer_chain(at.frame()->outer, name, for_write);
}
}  // namespace

const ScriptValue* evaluated_variable(Interpreter* in, int32_t level, const ScriptValue& name) {
  LocatedFrame at = evaluated_frame(in, level);
  if (!at.owner) return nullptr;
  if (const ScriptValue* slot = variable_in_scopes(at, name, false)) return slot;
  return variable_in_unit(at.frame()->code, name);
}

// Scope variables are never cached, so they are written in place; a unit's
// own member goes through the store that keeps the lookup caches true.
bool assign_evaluated_variable(Interpreter* in, int32_t level, const ScriptValue& name, const ScriptValue& value) {
  LocatedFrame at = evaluated_frame(in, level);
  if (!at.owner) return false;
  if (ScriptValue* slot = variable_in_scopes(at, name, true)) {
    *slot = value;
    return true;
  }
  Code* unit = at.frame()->code;
  return unit && unit->store_member(name, value);
}

// The unit runs in one call of its own on top of the stack, so the frame it
// evaluates in lies one further down than it did for the caller.
ScriptValue eval_at_level(const ScriptValue& code, int32_t level) {
  Code* unit = Code::of(code);
  const CallFrame* target = unit ? evaluated_frame(current_interpreter(), level).frame() : nullptr;
  if (!target) return ScriptValue::undefined();
  ScriptValue self = target->self;
  Interpreter* in = begin_call();
  in->frame->self = self;
  invoke_value(unit->toplevel, in);
  if (in->frame->state == 1) {
    int32_t depth = in->frames.size();
    in->run_instructions_entry(in->frame->pc, level + 1);
    if (in->frames.size() < depth && in->frame->state != 2) {
      in->frame->state = 0;
      return ScriptValue::undefined();
    }
  }
  return in->result_at(0);
}
