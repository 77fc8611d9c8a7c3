// Scope entries: a scope's variables live in registers while it is active and
// are reached by name through its Frame; a captured scope keeps its values
// when it is left.
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"

// A plain scope starts without its Frame: most are left again before
// anything asks for one.
void Interpreter::enter_scope(const ScopeRecord* record) {
  scope_stack.push().open_plain(record, register_base - record->register_offset, record->variable_count);
}

const ScriptValue& Interpreter::scope_frame(int32_t index, Code* code) {
  ScopeEntry& e = scope_stack[index];
  if (e.kind != 0 || e.attached) return e.frame;
  if (e.frame.is_null()) e.frame = Frame::make_for_scope();
  auto* f = static_cast<Frame*>(e.frame.object());
  // A reused Frame may still carry the names of the scope it served before.
  if (f->flags & FRAME_VARIABLES_INDEXED) f->members.release();
  f->flags &= uint16_t(~(FRAME_OWNS_VALUES | FRAME_VARIABLES_INDEXED | FRAME_INLINE_VALUES));
  if (code)
    f->code = ScriptValue::from_object(code);
  else
    f->code.reset();
  f->scope = e.record;
  f->values.data = registers.data + e.register_index;
  f->values.count = f->values.capacity = e.count;
  e.attached = 1;
  return e.frame;
}

void Interpreter::leave_scope() {
  ScopeEntry& e = scope_stack.top();
  if (e.kind == 0) {
    if (e.attached) static_cast<Frame*>(e.frame.object())->values.init();
  } else if (e.kind == 1) {
    // Closures keep the scope: its values move out of the registers.
    static_cast<Frame*>(e.frame.object())->keep_values(&registers[e.register_index], e.count);
    e.frame.reset();
  } else {
    if (e.frame.truthy()) static_cast<Frame*>(e.frame.object())->flags |= FRAME_OWNS_VALUES;
    e.frame.reset();
  }
  scope_stack.pop();
}

// The scope `depth` levels out, captured, and each scope around it that the
// one inside needs, linked as parents. A loop, not a recursion: a function
// may nest blocks a thousand deep, and a closure is made wherever the
// native stack stands. Each captured scope is written straight into the
// place that holds it (the result, or the parent of the one inside), as
// the recursion returned it.
ScriptValue Interpreter::capture_scope(int32_t depth, bool force) {
  int32_t scopes = scope_stack.size();
  ScriptValue innermost;
  ScriptValue* place = &innermost;
  for (;; ++depth) {
    if (depth >= scopes - frame->scope_base) {
      *place = frame->fun.truthy() ? frame->outer : ScriptValue();
      return innermost;
    }
    int32_t index = scopes - 1 - depth;
    scope_frame(index, frame->code);
    ScopeEntry& e = scope_stack[index];
    *place = e.frame;
    if (e.kind != 0) return innermost;
    e.kind = 1;
    auto* f = static_cast<Frame*>(e.frame.object());
    if (!force && !(f->scope->flags & 1)) return innermost;
    place = &f->parent;
  }
}
