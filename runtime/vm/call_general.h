// The instruction loop's general way into a call. What the loop does not
// take itself (call_fast.h for script functions, call_direct.h for natives
// that run without a frame) arrives here as a CallRequest: operators, sends
// the instruction could not look up, calls with named or spread arguments,
// members that are not public. The member is looked up and its access
// checked, then a frame is pushed and invoke_value dispatches on the
// callee's type, so every kind of callee is entered the same way.
//
// Each function answers where the loop goes on: the callee's entry, the
// caller's next instruction, or the throw word.
#pragma once
#include "runtime/vm/call_fast.h"
#include "runtime/vm/interpreter.h"

namespace vm {

// Fills in what the instruction asks of the general way's call: where it
// stands and goes on, where its results go and how many, its arguments.
// Every call the loop hands on is filled here, so a field added later is
// set in one place. Into the caller's request, so that a lookup made with
// it first (a property's, whose accessors mostly need no call) costs
// nothing more.
[[gnu::always_inline]] inline void fill_call(CallRequest& r, const FastCall& call, int32_t named = 0,
                                             uint32_t flags = 0) {
  r.pc = call.pc;
  r.next_pc = call.next_pc;
  r.result_register = call.result_register;
  r.need = call.need;
  r.argument_base = call.argument_base;
  r.ordered = call.ordered;
  r.named = named;
  r.flags = flags;
}

// Pushes the frame and calls. Inline: the switch's value call takes it for
// every callee the loop does not enter itself (a class called to construct
// an instance is one).
inline const uint16_t* call_value(Interpreter* in, CallRequest& request) {
  in->frame->pc = request.pc;
  in->push_call_frame(request);
  invoke_value_from_loop(request.callee, in);
  if (in->exception_pending()) return in->throw_pending(request.pc);
  return in->frame->pc;
}

// call_value after spreading a trailing spread argument into the ordered and
// named ones: the instruction only knows the count it wrote.
const uint16_t* call_value_ext(Interpreter* in, CallRequest& request);

// A missing member is an error unless the request asks for undefined results.
const uint16_t* missing_member(Interpreter* in, CallRequest& request);

// The check of a private (2) or protected (1) member, raising the error when
// the caller may not use it.
bool restricted_member_accessible(Interpreter* in, CallRequest& request, int32_t access);

// Private members answer only their own class's code; protected ones any
// instance of it. Inline, so that the public member a lookup nearly always
// finds costs no call.
[[gnu::always_inline]] inline bool accessible(Interpreter* in, CallRequest& request, int32_t access) {
  return access <= 0 || restricted_member_accessible(in, request, access);
}

// Operators and sends the instruction could not look up itself: a native
// found for them may run without a frame, like one the member-call handlers
// find.
const uint16_t* call_method(Interpreter* in, CallRequest& request, bool with_secondary);
// The same once the member is looked up (`find_sent_member`): an instruction
// that looked it up itself, to remember it, calls it without a second lookup.
const uint16_t* call_sent_member(Interpreter* in, CallRequest& request, const ScriptValue* found, int32_t access,
                                 bool with_secondary);

// A string called as a function answers op_call of its class (it formats);
// when that is a native that runs without a frame, it does so here, else the
// answer is null. Out of the loop's file, so the call handler that tries it
// stays small.
const uint16_t* call_string_frameless(Interpreter* in, const ScriptValue& callee, const FastCall& call);

// A public member the instruction has found itself: a native that runs
// without a frame does so; anything else takes the general call, without a
// second lookup.
const uint16_t* call_found_member(Interpreter* in, const ScriptValue& found, const ScriptValue& target,
                                  const FastCall& call);

// The operator member `member` (a predefined identifier) of the request's
// target, sent from the caller's own `this`: what an arithmetic, index,
// range or comparison instruction does when its operands are not the
// numbers and containers it handles itself.
const uint16_t* call_operator(Interpreter* in, uint32_t member, CallRequest& request);

}  // namespace vm
