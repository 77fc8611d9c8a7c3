// Class definitions as the machine runs them: the class body is a call
// frame of its own whose `this` is the class being defined.
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/error.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"
#include "runtime/code/opcodes.h"

void finish_singleton(Class* klass);

// Emits the class object for the record selected by the opcode's first word, then enters the body
// as a call frame of its own whose `this` is the new class and which shares the caller's code,
// identifiers and values. It returns pc + 2, so the body's instructions run straight on from here
// until end_class closes the frame.
const uint16_t* Interpreter::begin_class(const uint16_t* pc) {
  const ClassRecord* record = frame->code->classes.as<ClassRecord>() + op_word(pc, 1);
  ScriptValue outer = (debug_enabled() || (record->flags & 1)) ? capture_scope(0, debug_enabled()) : ScriptValue();
  ScriptValue made = new_class(nullptr);
  Class* c = Class::of(made);
  c->code = ScriptValue::from_object(frame->code);
  c->scope = record;
  c->outer = outer;
  c->values.resize(record->variable_count);
  // The class becomes a singleton before any base is added, because inherit_checked refuses a
  // singleton base to a class that is not yet one.
  if (record->kind == 2) c->make_singleton();
  int32_t first = op_sbyte(pc, 1);
  // Bases come from consecutive registers, starting at the signed byte operand, one register per
  // base.
  for (int32_t i = 0; i < record->base_count; ++i) {
    Class* base = Class::of(reg(first + i));
    if (!base) {
      raise_error_on(this, "RuntimeError", "");
      return throw_pending(pc);
    }
    // inherit_checked has already raised, and the refused base was not added; bases inherited
    // before it stay on the class.
    if (!c->inherit_checked(base)) return throw_pending(pc);
  }
  ScopeEntry& e = scope_stack.push();
  e.frame = made;
  e.record = record;
  e.register_index = 0;
  e.count = 0;
  e.kind = 2;
  e.attached = 1;

  CallFrame* caller = frame;
  // The caller's pc is saved here so that, when end_class pops this frame, the caller resumes at
  // this definition.
  caller->pc = pc;
  CallRequest request;
  request.self = made;
  request.next_pc = pc + 2;
  push_call_frame(request);
  frame->scope_base = scope_stack.size() - 1;
  frame->fun = caller->fun;
  frame->code = caller->code;
  frame->identifiers = caller->identifiers;
  frame->values = caller->values;
  frame->outer = made;
  frame->in_fiber = caller->in_fiber;
  frame->state = 1;
  return pc + 2;
}

// A singleton, whose class is itself, gets its instance variables and "initialize" only here, once
// the body has defined its members. The class is then stored in the register named by the operand
// even when that raised; the exception is thrown only afterwards.
const uint16_t* Interpreter::end_class(const uint16_t* pc) {
  ScriptValue made = scope_stack.top().frame;
  Class* c = Class::of(made);
  if (c && c->klass == c) finish_singleton(c);
  if (c) c->flags |= FRAME_OWNS_VALUES;
  leave_scope();
  pop_call_frame();
  // The body ran on from begin_class; the definition continues after this.
  const uint16_t* next = pc + 1;
  frame->pc = next;
  reg(op_sbyte(pc, 1)) = made;
  if (exception_pending()) return throw_pending(pc);
  return next;
}
