// Fibers: a function run on an Interpreter of its own, suspended at each
// yield and resumed by the next call. While it runs, the fiber's Interpreter
// is the current one.
#include "runtime/vm/error_builders.h"
#include "runtime/vm/function.h"
#include "runtime/core/native_stack.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"

namespace {
Interpreter* interpreter_of(Fiber* fiber) { return static_cast<Interpreter*>(fiber->interpreter.object()); }

// Gives the fiber's Interpreter back once it has finished or was halted.
void retire(Fiber* fiber) {
  fiber->tag &= ~OBJECT_HAS_FINALIZER;
  fiber->resume_pc = nullptr;
  fiber->alive = 0;
  if (fiber->interpreter.truthy()) {
    Interpreter* in = interpreter_of(fiber);
    ++in->count;
    fiber->interpreter.reset();
    return_pooled_interpreter(in);
  }
}
}  // namespace

void call_fiber_object(Fiber* fiber, Interpreter* in, bool iterator) {
  // A fiber called while a room of the caller's is in force is a native
  // call (an iteration step is counted by the native that steps), and its
  // run gets only the room the caller has left.
  if (in->guard.lowered() && !iterator && OverflowGuard::refuse_native(*in)) {
    in->return_nothing();
    return;
  }
  if (fiber->running) {
    raise_fiber_running(in);
    return;
  }
  // A fiber's run nests on this native stack, on an interpreter of its own.
  if (native_stack_exhausted()) {
    OverflowGuard::raise_native_overflow(*in);
    return;
  }
  if (!fiber->alive) {
    if (iterator)
      in->set_return_value(null_value);
    else
      in->return_nothing();
    return;
  }
  ScriptValue keep = ScriptValue::from_object(fiber);
  in->frame->self = fiber->self;
  if (fiber->interpreter.is_null()) {
    Interpreter* own = take_pooled_interpreter();
    fiber->interpreter = ScriptValue::from_object(own);
    --own->count;  // the fiber's value holds it now
    fiber->tag |= OBJECT_HAS_FINALIZER;
  }
  Interpreter* own = interpreter_of(fiber);
  if (in->guard.lowered()) OverflowGuard::nest_in_caller(*own, *in);
  fiber->running = 1;
  const uint16_t* next;
  {
    CurrentInterpreterScope as_current(own);
    next = fiber->resume_pc ? own->resume_fiber(keep, fiber->resume_pc, in, iterator)
                            : own->start_fiber(keep, in, iterator);
  }
  fiber->running = 0;
  fiber->resume_pc = next;
  if (!next) retire(fiber);
}

const uint16_t* Interpreter::start_fiber(const ScriptValue& fiber, Interpreter* caller, bool iterator) {
  yield_count = 0;
  CallFrame* c = caller->frame;
  CallRequest request;
  request.self = c->self;
  request.next_pc = &end_word;
  request.need = c->need;
  request.ordered = c->ordered;
  request.named = c->named;
  push_call_frame(request);
  int32_t arguments = c->ordered + 2 * c->named;
  ensure_registers(register_base, arguments);
  for (int32_t i = 0; i < arguments; ++i) reg(i) = caller->reg(i);
  resume_pc = nullptr;
  if (!enter_function(fiber, false)) return finish_fiber(fiber, caller, iterator);
  frame->in_fiber = 1;
  fiber_snapshot = {nullptr, value_stack.size(), frames.size(), scope_stack.size(), register_base};
  parent = caller;
  run_instructions(frame->pc, 0, fiber_snapshot);
  parent = nullptr;
  return finish_fiber(fiber, caller, iterator);
}

const uint16_t* Interpreter::resume_fiber(const ScriptValue& fiber, const uint16_t* position, Interpreter* caller,
                                          bool iterator) {
  frame->pc = position;
  yield_count = 0;
  resume_pc = nullptr;
  if (resume_count) {
    CallFrame* c = caller->frame;
    caller->fit_value_count(0, c->ordered, resume_count);
    ensure_registers(resume_register, resume_count);
    for (int32_t i = 0; i < resume_count; ++i) registers[resume_register + i] = caller->reg(i);
  }
  parent = caller;
  run_instructions(position, 0, fiber_snapshot);
  parent = nullptr;
  return finish_fiber(fiber, caller, iterator);
}

// The yielded values (after the fiber itself, for iteration) go back to the
// caller; an uncaught exception passes to it instead.
const uint16_t* Interpreter::finish_fiber(const ScriptValue& fiber, Interpreter* caller, bool iterator) {
  if (guard.inherits_room()) OverflowGuard::leave_caller(*this);
  if (exception_pending()) {
    caller->set_pending_exception(take_exception());
    caller->pending_error_class = pending_error_class;
    caller->pending_error_key = pending_error_key;
    resume_pc = nullptr;
    return nullptr;
  }
  int32_t n = 0;
  int32_t total = yield_count + (iterator ? 1 : 0);
  caller->ensure_registers(caller->register_base, total);
  if (iterator) caller->reg(n++) = resume_pc ? fiber : null_value;
  for (int32_t i = 0; i < yield_count; ++i) caller->reg(n++) = registers[yield_first + i];
  caller->return_from_frame(0, n);
  return resume_pc;
}

// Stops a suspended run: unwinds from the fiber's base with no exception, so
// every pending finally block runs, then resets.
void Interpreter::stop() {
  halting = 1;
  yield_count = 0;
  resume_pc = nullptr;
  frame->pc = &throw_word;
  value_stack.push() = undefined_value;
  run_instructions(&throw_word, 0, fiber_snapshot);
  reset();
}

void Fiber::halt(ObjectHeader* object) {
  auto* fiber = static_cast<Fiber*>(object);
  if (fiber->running) {
    raise_fiber_running(current_interpreter());
    return;
  }
  if (!fiber->resume_pc) return;
  Interpreter* own = interpreter_of(fiber);
  ScriptValue keep_interpreter = fiber->interpreter;
  fiber->running = 1;
  {
    CurrentInterpreterScope as_current(own);
    own->stop();
  }
  fiber->running = 0;
  retire(fiber);
}

bool Fiber::reset(Fiber* fiber) {
  if (fiber->running) {
    raise_fiber_running(current_interpreter());
    return false;
  }
  halt(fiber);
  fiber->alive = 1;
  return true;
}
