// The call protocol: pushing and popping call frames, entering functions,
// fitting results, binding named arguments, and the native-side call pattern.
#include <algorithm>
#include <vector>

#include "runtime/vm/arguments.h"
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/vm/error_builders.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/function.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/vm/register_moves.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"

// The next frame slot; its CallFrame is made on the slot's first use, and
// from then on the loop's own calls may take the slot as it is.
CallFrame* Interpreter::push_frame_slot() {
  // frames.push() hands back the slot pointer itself, and a null one has never held a CallFrame.
  // Making one raises made_frames to this height, while ready_frames stays capped by call_ceiling,
  // so enter_fast (which checks ready_frames) only reuses made slots below the limit.
  CallFrame*& slot = frames.push();
  if (!slot) {
    slot = runtime_new<CallFrame>();
    made_frames = frames.size();
    ready_frames = std::min(made_frames, call_ceiling);
  }
  return slot;
}

// The loop's own calls take a ready slot without a depth check, so the
// ready height follows the limit down and back up.
void Interpreter::update_call_ceiling() {
  // ready_frames is recomputed here as well, because a stale, higher value would let the fast path
  // push past a lowered ceiling with no depth check.
  call_ceiling = std::min(MAX_CALL_DEPTH, guard.settle_rooms());
  ready_frames = std::min(made_frames, call_ceiling);
}

void Interpreter::push_root_frame() {
  CallFrame* f = push_frame_slot();
  f->state = f->need = f->ordered = f->named = f->in_fiber = 0;
  f->pc = nullptr;
  // end_word marks a call opened from native code; push_call_frame and enter_function give such a
  // call in_fiber 0.
  f->return_pc = &end_word;
  f->result_register = 0;
  f->caller_base = 0;
  f->scope_base = scope_stack.size();
  f->value_base = value_stack.size();
  f->self = undefined_value;
  f->fun.reset();
  f->outer.reset();
  f->code = nullptr;
  f->identifiers = f->values = nullptr;
  frame = f;
  result_register = 0;
}

CallFrame* Interpreter::push_call_frame(const CallRequest& request) {
  // This is read before the push. A call returning to end_word starts outside any fiber, and any
  // other call inherits its caller's in_fiber.
  int32_t caller_in_fiber = frame ? frame->in_fiber : 0;
  CallFrame* f = push_frame_slot();
  f->need = request.need;
  f->ordered = request.ordered;
  f->named = request.named;
  f->return_pc = request.next_pc;
  f->result_register = request.result_register;
  f->state = 0;
  f->pc = nullptr;
  f->caller_base = register_base;
  f->scope_base = scope_stack.size();
  f->value_base = value_stack.size();
  f->self = request.self;
  f->fun.reset();
  f->outer.reset();
  f->code = nullptr;
  f->identifiers = f->values = nullptr;
  f->in_fiber = request.next_pc == &end_word ? 0 : caller_in_fiber;
  frame = f;
  result_register = request.result_register;
  // The callee's window starts argument_base registers past the caller's base, so arguments
  // written there become its registers from 0.
  ensure_registers(register_base + request.argument_base, 0);
  register_base += request.argument_base;
  return f;
}

void Interpreter::pop_call_frame() {
  CallFrame* f = frame;
  // Dropping the references keeps slots above the top free of them, which enter_fast relies on
  // when it initialises fields in place.
  f->fun.reset();
  f->outer.reset();
  f->self.reset();
  frames.pop();
  frame = frames.size() ? frames.top() : nullptr;
}

// A call opened from native code lands past whatever the running call uses.
void Interpreter::open_call(int32_t need) {
  CallRequest request;
  // A frame running a script function opens the new call at SPARE_REGISTERS; any other frame opens
  // it past its arguments plus one. Example: 2 ordered and 1 named argument fill registers 0 to 3,
  // so the call opens at 2 + 2*1 + 1 = 5.
  int32_t base = frame->fun.truthy() ? SPARE_REGISTERS : frame->ordered + 2 * frame->named + 1;
  request.argument_base = base;
  request.result_register = base;
  request.self = undefined_value;
  request.need = need;
  request.next_pc = &end_word;
  push_call_frame(request);
}

int32_t Interpreter::call_depth() const { return frames.size() - 2 + (parent ? parent->call_depth() : 0); }

// --- entering functions --------------------------------------------------------------

bool Interpreter::spend_budget() {
  // A negative budget means no budget, and enter_function calls this only when the budget is not
  // negative. At 0 the call is refused with a RuntimeError instead of counting down.
  if (instruction_budget > 0) {
    --instruction_budget;
    return true;
  }
  raise_error_on(this, "RuntimeError", "", {{"message", ScriptString::from_literal("instruction budget exhausted")}});
  return false;
}

bool Interpreter::enter_function(const ScriptValue& function, bool lambda) {
  const Method* m = as_script_function(function);
  const FunctionRecord* fr = m->function;
  CallFrame* f = frame;
  if (instruction_budget >= 0 && !spend_budget()) return false;
  if (frames.size() > call_ceiling && refuse_call()) return false;
  if (hook_mask && *hook_mask) fire_hooks(this, m->entry, function, {14, 11, HOOK_STEP_CALL, HOOK_CALL});
  f->fun = function;
  f->outer = m->outer;
  f->code = m->code_unit();
  f->identifiers = &f->code->identifiers;
  f->values = &f->code->values;
  f->pc = m->entry;
  f->in_fiber = f->return_pc == &end_word ? 0 : (frames.size() > 1 ? frames[frames.size() - 2]->in_fiber : 0);
  // State 1 means entered but not yet run, which run_pending_call looks for; return_from_frame
  // later sets the caller's state to 2.
  f->state = 1;

  int32_t variables = fr->variable_count;
  if (lambda) {
    // A lambda takes its arguments by position only. The ordered count is fitted to its variables
    // (surplus folded into a Values chain, gaps filled with undefined), and named arguments are
    // dropped.
    fit_value_count(0, f->ordered, variables);
    f->ordered = variables;
    f->named = 0;
  } else if (fr->flags & 2) {
    // A rest parameter: the surplus goes into it as Arguments; the named
    // parameters before it bind by name like any other function's.
    int32_t params = variables - 1;
    // The rest value is built before bind_named_arguments, which resets the named pair registers.
    ScriptValue rest = arguments_for(this, f->code, fr);
    if (f->ordered < params || f->named) {
      if (!bind_named_arguments(f->code, fr)) return false;
    }
    ensure_registers(register_base, variables);
    // The rest parameter is the last variable. It is written after binding, whose reset of the
    // pair registers could otherwise clear it.
    reg(params) = rest;
  } else if (variables != f->ordered) {
    if (!bind_named_arguments(f->code, fr)) return false;
  }
  f->ordered = f->named = 0;
  // Registers for the whole frame are made before the base moves past them, and the scope is
  // entered only after the move.
  ensure_registers(register_base, fr->frame_size);
  register_base += fr->frame_size;
  enter_scope(fr);
  return true;
}

// Parameters from `ordered` on take the named argument of their name, else
// undefined; a named argument nobody took is an error.
bool Interpreter::bind_named_arguments(const Code* code, const FunctionRecord* function) {
  CallFrame* f = frame;
  bool varargs = function->flags & 2;
  int32_t params = function->variable_count - (varargs ? 1 : 0);
  int32_t ordered = f->ordered, named = f->named;
  // Values are gathered apart and written only at the end, because writing parameter registers
  // mid-search would overwrite pairs not yet searched. Example: f(a, b, c) called as f(x, c: 3, b:
  // 2) holds x, c, 3, b, 2 in registers 0 to 4; b takes 2, c takes 3, then registers 1 and 2 get 2
  // and 3.
  std::vector<ScriptValue> bound;
  std::vector<bool> used(size_t(named), false);
  for (int32_t p = ordered; p < params; ++p) {
    const ScriptValue& name = code_identifier(code, function->variable_names + uint32_t(p));
    ScriptValue value = undefined_value;
    for (int32_t i = 0; i < named; ++i) {
      // `used` keeps a pair from binding twice, so a repeated name finds no second parameter and
      // counts as unknown.
      if (!used[size_t(i)] && ScriptValue::raw_equal(reg(ordered + 2 * i), name)) {
        value = reg(ordered + 2 * i + 1);
        used[size_t(i)] = true;
        break;
      }
    }
    bound.push_back(std::move(value));
  }
  // With a rest parameter, an unused name is not an error.
  if (!varargs) {
    for (int32_t i = 0; i < named; ++i) {
      if (!used[size_t(i)]) {
        const Method* m = as_script_function(f->fun);
        raise_unknown_named_argument(m ? m->name() : empty_string, reg(ordered + 2 * i), this);
        return false;
      }
    }
  }
  ensure_registers(register_base, ordered + int32_t(bound.size()) + 2 * named);
  // Every pair register is reset first, so no name or value stays past the bound parameters.
  for (int32_t i = 0; i < 2 * named; ++i) reg(ordered + i).reset();
  for (size_t k = 0; k < bound.size(); ++k) reg(ordered + int32_t(k)).take(bound[k]);
  return true;
}

// --- results -------------------------------------------------------------------------------

void Interpreter::fit_value_count(int32_t first, int32_t have, int32_t want) {
  // When want is 0 the registers are left as they are. When there are no values at all, every
  // wanted position gets undefined.
  if (have == want || want == 0) return;
  ensure_registers(register_base + first, std::max(have, want));
  if (have == 0) {
    for (int32_t i = 0; i < want; ++i) reg(first + i) = undefined_value;
    return;
  }
  if (want < have) {
    // Surplus values fold into a Values chain in the last wanted register. Example: with have 4
    // and want 2, register 3 is wrapped, then registers 2 and 1 are prepended, so register 1 holds
    // r1, r2, r3; a last value that is already a Values becomes the tail unwrapped.
    ScriptValue chain = reg(first + have - 1);
    if (chain.type() != TYPE_VALUES) chain = make_values1(chain);
    for (int32_t i = have - 2; i >= want - 1; --i) {
      ScriptValue cell = make_values1(reg(first + i));
      static_cast<Values*>(cell.object())->tail = chain;
      chain = std::move(cell);
    }
    reg(first + want - 1) = chain;
    return;
  }
  ScriptValue last = reg(first + have - 1);
  // A trailing Values chain is unpacked into the missing positions. Example: with have 1 and want
  // 3, register 0 holding a, b, c gives a, b and c in registers 0 to 2; a shorter chain leaves
  // undefined after it.
  if (last.type() == TYPE_VALUES) {
    int32_t at = have - 1;
    ScriptValue cell = last;
    while (at < want && cell.type() == TYPE_VALUES) {
      if (at == want - 1) {
        // Out of positions: the rest of the chain stays a Values.
        auto* v = static_cast<Values*>(cell.object());
        if (v->tail.type() == TYPE_VALUES) {
          reg(first + at) = cell;
        } else {
          reg(first + at) = v->head;
        }
        ++at;
        cell = undefined_value;
        break;
      }
      auto* v = static_cast<Values*>(cell.object());
      ScriptValue head = v->head, tail = v->tail;
      reg(first + at) = head;
      ++at;
      cell = tail;
    }
    for (; at < want; ++at) reg(first + at) = undefined_value;
    return;
  }
  for (int32_t i = have; i < want; ++i) reg(first + i) = undefined_value;
}

void Interpreter::move_results(int32_t from, int32_t to, int32_t count) { move_registers(registers, from, to, count); }

const uint16_t* Interpreter::return_from_frame(int32_t first, int32_t count) {
  CallFrame* f = frame;
  int32_t need = f->need;
  if (count != need) fit_value_count(first, count, need);
  // Both indices are absolute and are taken before register_base goes back to the caller.
  int32_t from = register_base + first;
  int32_t to = f->caller_base + f->result_register;
  register_base = f->caller_base;
  result_register = f->result_register;
  move_results(from, to, need);
  const uint16_t* next = f->return_pc;
  pop_call_frame();
  // The caller now holds its results, so state 2 stops run_pending_call from overwriting them with
  // undefined.
  frame->state = 2;
  frame->pc = next;
  return next;
}

// --- the native-side call pattern -----------------------------------------------------

void Interpreter::add_argument(const ScriptValue& value) {
  // Named pairs sit right after the ordered arguments. Every add_argument must therefore come
  // before any add_named_argument, or it overwrites the first pair's name.
  ensure_registers(register_base, frame->ordered + 1);
  reg(frame->ordered++) = value;
}

void Interpreter::add_named_argument(const ScriptValue& name, const ScriptValue& value) {
  int32_t at = frame->ordered + 2 * frame->named;
  ensure_registers(register_base, at + 2);
  reg(at) = name;
  reg(at + 1) = value;
  ++frame->named;
}

// Runs a call that entered a script function and has not run yet; a call that
// ended without delivering (an uncaught exception) gets undefined results.
void Interpreter::run_pending_call() {
  // Only a frame entered as a script function and not yet run (state 1) runs here.
  if (frame->state != 1) return;
  int32_t need = frame->need;
  int32_t depth = frames.size();
  run_instructions_entry(frame->pc, 0);
  // The callee's frame is gone but no return delivered results, so the caller's need result
  // registers get undefined.
  if (frames.size() < depth && frame->state != 2) {
    for (int32_t i = 0; i < need; ++i) reg(result_register + i) = undefined_value;
    frame->state = 2;
  }
}

ScriptValue Interpreter::result_at(int32_t i) {
  run_pending_call();
  // Reading a result marks the results taken (state 0); result_ref leaves the state as it is.
  frame->state = 0;
  return reg(result_register + i);
}

const ScriptValue& Interpreter::result_ref(int32_t i) {
  run_pending_call();
  return reg(result_register + i);
}

CallFrame* Interpreter::take_results() {
  run_pending_call();
  frame->state = 0;
  return frame;
}

void Interpreter::replace_result(const ScriptValue& value) {
  run_pending_call();
  reg(result_register) = value;
}

// --- native callees ---------------------------------------------------------------------

ScriptValue Interpreter::argument(int32_t i) { return i < frame->ordered ? reg(i) : undefined_value; }

// Only ordered arguments count by index; a named pair's registers are never returned here.
ScriptValue Interpreter::argument_or(int32_t i, const ScriptValue& fallback) {
  return i < frame->ordered ? reg(i) : fallback;
}

ScriptValue Interpreter::named_argument(const ScriptValue& name, const ScriptValue& fallback) {
  for (int32_t i = 0; i < frame->named; ++i)
    if (ScriptValue::raw_equal(reg(frame->ordered + 2 * i), name)) return reg(frame->ordered + 2 * i + 1);
  return fallback;
}

void Interpreter::set_return_value(const ScriptValue& value) {
  // Undefined returns no results at all; a caller that needs one gets undefined from
  // fit_value_count.
  if (value.is_undefined()) {
    return_nothing();
    return;
  }
  // The value is copied first, because it may be a reference into the registers themselves.
  ScriptValue copy = value;
  reg(0) = copy;
  return_from_frame(0, 1);
}

void Interpreter::return_nothing() { return_from_frame(0, 0); }

void Interpreter::return_values(std::initializer_list<ScriptValue> values) {
  int32_t n = 0;
  // The values are copied out before the registers grow, then moved in; n results are fitted to
  // the frame's need by return_from_frame.
  std::vector<ScriptValue> copies(values);
  ensure_registers(register_base, int32_t(copies.size()));
  for (ScriptValue& v : copies) reg(n++).take(v);
  return_from_frame(0, n);
}
