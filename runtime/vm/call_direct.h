// The member-call instruction's way into natives that run without a frame
// (NativeMethodDescriptor::direct): no frame is pushed and no arguments are
// copied, and the results arrive as a native's return delivers them, fitted
// to what the call needs and left in the callee's registers as well.
//
// Included by the loop (vm.cpp) and its general call path (call_general.cpp),
// which both hand natives their frameless way: meant to inline into them.
#pragma once
#include "runtime/vm/call_fast.h"
#include "runtime/vm/native.h"
#include "runtime/vm/register_moves.h"

namespace vm {

// The call's next instruction, or null when it is not taken here (nothing
// changed). With `one_in_place`, one result for one wanted goes straight to
// the result register, the callee's registers being dead. Only the copy out
// of line takes that path: inlined into the loop, it was measured to cost
// the loop's other handlers registers (and its stack frame 32 bytes) for
// less than it saved.
template <bool one_in_place = false>
[[gnu::always_inline]] inline const uint16_t* call_direct(Interpreter* in, const NativeMethodDescriptor* d,
                                                          const ScriptValue& self, const FastCall& call) {
  if (!d->direct || d->varargs || (!d->raw_arguments && call.ordered != d->param_count) || in->exception_pending())
    return nullptr;
  ScriptValue results[3];
  int count = d->direct(self, &in->reg(call.argument_base), call.ordered, results);
  if (count < 0) return nullptr;
  if (one_in_place && count == 1 && call.need == 1) {
    in->reg(call.result_register).take(results[0]);
    in->result_register = call.result_register;
    in->frame->state = 2;
    in->frame->pc = call.next_pc;
    return call.next_pc;
  }
  int32_t base = in->register_base;
  int32_t callee_base = base + call.argument_base;
  in->ensure_registers(callee_base, count > call.need ? count : call.need);
  in->register_base = callee_base;
  for (int i = 0; i < count; ++i) in->reg(i).take(results[i]);
  if (count != call.need) in->fit_value_count(0, count, call.need);
  in->register_base = base;
  move_registers(in->registers, callee_base, base + call.result_register, call.need);
  in->result_register = call.result_register;
  in->frame->state = 2;
  in->frame->pc = call.next_pc;
  return call.next_pc;
}

// A property's native: one with a getter is read in place, as an instance
// variable is (no results to place); any other is called as above.
[[gnu::always_inline]] inline const uint16_t* property_direct(Interpreter* in, const NativeMethodDescriptor* d,
                                                              const ScriptValue& self, const FastCall& call) {
  if (d->get && call.need == 1 && !in->exception_pending() && d->get(self, in->reg(call.result_register)))
    return call.next_pc;
  return call_direct(in, d, self, call);
}

// The same out of line: where the calls are mostly to script functions
// (a value called), the native path inlined would cost them registers.
[[gnu::noinline]] inline const uint16_t* call_direct_apart(Interpreter* in, const NativeMethodDescriptor* d,
                                                           const ScriptValue& self, const FastCall& call) {
  return call_direct<true>(in, d, self, call);
}

// A called value may run as a frameless native only while no hook or budget
// wants to see the call.
[[gnu::always_inline]] inline bool frameless_calls_unobserved(const Interpreter* in) {
  return !*in->hook_mask && Interpreter::instruction_budget < 0;
}

// A native that runs without a frame (NativeDirect) does so for a call of
// ordered arguments only, unless a hook or a budget wants to see the call:
// the next instruction, or null when the call is not taken here.
inline const uint16_t* call_frameless(Interpreter* in, const ScriptValue& callee, const ScriptValue& self,
                                      const FastCall& call) {
  if (callee.type() != TYPE_NATIVE_DESCRIPTOR || !frameless_calls_unobserved(in)) return nullptr;
  return call_direct(in, callee.as_pointer<const NativeMethodDescriptor>(), self, call);
}

}  // namespace vm
