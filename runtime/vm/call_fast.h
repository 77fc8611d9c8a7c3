// The loop's own way into and out of script functions. A call from an
// instruction to a Fun, Method or Lambda whose parameters match the ordered
// arguments, with no hooks armed and no budget, is the call almost every
// script makes; here it costs no CallRequest, no invoke_value dispatch and
// no copies of values beyond the frame's own fields. Anything unusual
// answers "not here" before it has changed anything, and the general path
// (call_general.h) takes the call.
//
// Meant to inline into the loop (vm.cpp); the other call paths include this
// for FastCall only.
#pragma once
#include "runtime/code/code.h"
#include "runtime/code/opcodes.h"
#include "runtime/object/frame.h"
#include "runtime/vm/function.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"
#include "runtime/vm/register_moves.h"

namespace vm {

// Entering a plain scope: an entry within the stack's capacity, no Frame.
[[gnu::always_inline]] inline void enter_scope_fast(Interpreter* in, const ScopeRecord* record) {
  if (in->scope_stack.size() == in->scope_stack.capacity()) {
    in->enter_scope(record);
    return;
  }
  in->scope_stack.push_within_capacity().open_plain(record, in->register_base - record->register_offset,
                                                    record->variable_count);
}

// Leaving a plain scope that never needed its Frame only drops the entry;
// any other takes the general path.
[[gnu::always_inline]] inline void leave_scope_fast(Interpreter* in) {
  const ScopeEntry& e = in->scope_stack.top();
  if (e.kind != 0 || e.attached) {
    in->leave_scope();
    return;
  }
  in->scope_stack.pop();
}

// What an instruction asks of a call.
struct FastCall {
  const uint16_t* pc;       // the calling instruction
  const uint16_t* next_pc;  // where the caller goes on
  int32_t result_register;
  int32_t need;
  int32_t argument_base;
  int32_t ordered;
};

// Byte operand KIND of instruction OP at pc, where the opcode table puts
// it: a constant place, so no dearer than naming the byte.
template <Opcode OP, opcode_operands::Kind KIND>
[[gnu::always_inline]] inline uint8_t operand_byte(const uint16_t* pc) {
  constexpr uint8_t at = opcode_operands::place(OP, KIND);
  static_assert(at != 0, "the instruction has no such operand");
  return op_byte(pc, at);
}

// What the call instruction OP at pc asks, from its operands.
template <Opcode OP>
[[gnu::always_inline]] inline FastCall call_of(const uint16_t* pc) {
  using namespace opcode_operands;
  return {pc,
          pc + opcode_words[OP],
          int8_t(operand_byte<OP, RESULTS>(pc)),
          operand_byte<OP, COUNT>(pc),
          int8_t(operand_byte<OP, ARGS>(pc)),
          operand_byte<OP, ORDERED>(pc)};
}

// What a property instruction asks: a read calls the getter for one
// result, a write the setter with the value, b5, as its one argument.
[[gnu::always_inline]] inline FastCall property_call(const uint16_t* pc, bool get) {
  int32_t value = op_sbyte(pc, 5);
  return {pc, pc + 3, get ? op_sbyte(pc, 1) : value, get ? 1 : 0, value, get ? 0 : 1};
}

// Whether the loop may take a call of `m` itself: no hook or budget wants
// to see it, nothing is pending, and its frame and registers fit. At the
// frame limit the general path raises the error; a slot without its
// CallFrame yet is made there too.
[[gnu::always_inline]] inline bool call_unobserved_with_room(Interpreter* in, const Method* m, const FastCall& call) {
  if (*in->hook_mask || Interpreter::instruction_budget >= 0 || in->exception_pending()) return false;
  if (in->frames.size() >= in->ready_frames) return false;
  int32_t wanted =
      in->register_base + call.argument_base + int32_t(m->function->frame_size) + Interpreter::SPARE_REGISTERS + 1;
  return in->registers.count >= wanted;
}

// The callee when the loop can enter it itself, else null (nothing changed).
inline const Method* fast_callee(Interpreter* in, const ScriptValue& callee, const FastCall& call) {
  uint32_t type = callee.type();
  if (type != TYPE_FUN && type != TYPE_METHOD && type != TYPE_LAMBDA) return nullptr;
  const auto* m = static_cast<const Method*>(callee.object());
  if (call.ordered != m->plain_arity) return nullptr;
  return call_unobserved_with_room(in, m, call) ? m : nullptr;
}

// Pushes the frame for `m` and enters it, as push_call_frame followed by the
// function's call entry and enter_function would; returns its entry.
// `method_self` is the `this` of a Method; a Fun or Lambda brings its own.
[[gnu::always_inline]] inline const uint16_t* enter_fast(Interpreter* in, const Method* m, const ScriptValue& callee,
                                                         const ScriptValue& method_self, const FastCall& call) {
  CallFrame* caller = in->frame;
  caller->pc = call.pc;
  CallFrame* f = in->frames.push_within_capacity();
  const FunctionRecord* fr = m->function;
  f->need = call.need;
  f->ordered = f->named = 0;
  f->return_pc = call.next_pc;
  f->result_register = call.result_register;
  f->state = 1;
  f->caller_base = in->register_base;
  f->scope_base = in->scope_stack.size();
  f->value_base = in->value_stack.size();
  // A slot above the top holds no references (every pop drops them).
  f->self.init_from(callee.type() == TYPE_METHOD ? method_self : static_cast<const Fun*>(m)->self);
  f->fun.init_from(callee);
  f->outer.init_from(m->outer);
  f->code = m->code_unit();
  f->identifiers = &f->code->identifiers;
  f->values = &f->code->values;
  f->pc = m->entry;
  f->in_fiber = caller->in_fiber;
  in->frame = f;
  in->result_register = call.result_register;
  in->register_base += call.argument_base + int32_t(fr->frame_size);
  enter_scope_fast(in, fr);
  return m->entry;
}

// return_values without hooks (the caller checks): leaves the call's scopes and hands its
// results to the caller, continuing there.
[[gnu::always_inline]] inline const uint16_t* return_fast(Interpreter* in, int32_t first, int32_t count) {
  while (in->scope_stack.size() > in->frame->scope_base) leave_scope_fast(in);
  CallFrame* f = in->frame;
  int32_t need = f->need;
  if (count != need) return in->return_from_frame(first, count);
  int32_t from = in->register_base + first;
  int32_t to = f->caller_base + f->result_register;
  in->register_base = f->caller_base;
  in->result_register = f->result_register;
  if (need == 1)
    in->registers[to].take(in->registers[from]);
  else
    move_registers(in->registers, from, to, need);
  const uint16_t* next = f->return_pc;
  f->fun.reset();
  f->outer.reset();
  f->self.reset();
  in->frames.pop();
  CallFrame* caller = in->frames.top();
  in->frame = caller;
  caller->state = 2;
  caller->pc = next;
  return next;
}

}  // namespace vm
