// The stack-overflow guard's rules (see overflow_guard.h for them in words).
#include "runtime/vm/overflow_guard.h"

#include <algorithm>

#include "runtime/code/code.h"
#include "runtime/code/code_records.h"
#include "runtime/core/native_stack.h"
#include "runtime/vm/error_builders.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/interpreter.h"

namespace {
// Overflows raised inside a handler's room since the last one raised
// outside every room.
thread_local int32_t handler_overflows = 0;
// Interpreters running a finally part for an overflow: while there are
// none, no fiber needs to look for one among its callers.
thread_local int32_t overflow_finally_parts = 0;

// A handler runs near the limit when its frame is in the upper half of the
// frame limit or the native stack is more than half used (a recursion
// through fibers or iterator blocks runs out of native stack long before
// it has many frames in any one interpreter).
bool near_the_limit(const Interpreter& in) {
  return in.frames.size() > Interpreter::MAX_CALL_DEPTH / 2 || native_stack_past_half();
}
}  // namespace

// The finally part holds its exception on the value stack, where the
// unwinding put it, until it ends or jumps out (a return drops it).
bool OverflowGuard::overflow_finally_running(const Interpreter& in) const {
  return unwinding_overflow_.truthy() && in.value_stack.size() > value_floor_ &&
         ScriptValue::raw_equal(in.value_stack[value_floor_], unwinding_overflow_);
}

// The catch part still runs while its frame, still running that code, is at
// a position inside it (a caller's pc is its call; the top frame's is not
// kept, and it is taken to run there).
bool OverflowGuard::catch_room_running(const Interpreter& in) const {
  int32_t height = catch_height_;
  if (in.frames.size() < height) return false;
  if (in.frames.size() == height) return true;
  const CallFrame* f = in.frames[height - 1];
  if (f->code != catch_code_ || !f->pc) return false;
  auto at = uint32_t(f->pc - f->code->code.as<uint16_t>());
  return at >= catch_start_ && at < catch_end_;
}

// An exception caught, or handed back to a native caller, outside the
// finally parts an overflow runs, or such a part left without it: calls
// get the whole depth again.
void OverflowGuard::end_unwind(Interpreter& in) {
  if (unwinding_overflow_.truthy()) --overflow_finally_parts;
  unwinding_overflow_.reset();
  frame_floor_ = try_floor_ = value_floor_ = INT32_MAX;
  if (unwind_ceiling_ != NO_ROOM) {
    unwind_ceiling_ = NO_ROOM;
    in.update_call_ceiling();
  }
}

// Rooms are lowered for a handler and lifted when a call finds that
// handler over.
void OverflowGuard::lift_ended_rooms(Interpreter& in) {
  OverflowGuard& g = in.guard;
  if (g.unwinding_overflow_.truthy() && !g.overflow_finally_running(in)) {
    settle_overflow(g.unwinding_overflow_);
    g.end_unwind(in);
  }
  if (g.catch_ceiling_ != NO_ROOM && !g.catch_room_running(in)) {
    g.catch_ceiling_ = NO_ROOM;
    in.update_call_ceiling();
  }
}

// Whether a handler's room is in force here: this interpreter's own, or,
// for a fiber, its caller's, which it inherited.
bool OverflowGuard::in_handler_room(Interpreter& in) {
  lift_ended_rooms(in);
  return in.guard.room_ceiling() != NO_ROOM;
}

// The innermost interpreter, this one or a fiber's caller, running a
// finally part for a stack overflow: a fiber started there nests in it.
Interpreter* OverflowGuard::overflow_finally_owner(Interpreter& in) {
  if (overflow_finally_parts == 0) return nullptr;
  for (Interpreter* at = &in; at; at = at->parent)
    if (at->guard.overflow_finally_running(*at)) return at;
  return nullptr;
}

void OverflowGuard::count_raised(bool in_room) {
  if (!in_room)
    handler_overflows = 0;
  else if (handler_overflows < RUNAWAY_HANDLER_OVERFLOWS)
    ++handler_overflows;
}

// Inside a finally part a stack overflow runs (this interpreter's, or its
// caller's for a fiber), the same overflow goes on, whichever limit was
// reached: no new error for each of the levels it may still unwind, and
// the rest of that unwind get no room.
void OverflowGuard::raise_overflow(Interpreter& in, bool in_room, const char* what) {
  count_raised(in_room);
  if (Interpreter* owner = overflow_finally_owner(in)) {
    note_overflow_in_finally(owner->guard.unwinding_overflow_);
    in.set_pending_exception(owner->guard.unwinding_overflow_);
    return;
  }
  raise_stack_overflow(&in, what);
}

bool OverflowGuard::refuse_native(Interpreter& in) {
  return in.frames.size() > in.call_ceiling && in.call_ceiling < Interpreter::MAX_CALL_DEPTH && refuse_call(in);
}

bool OverflowGuard::refuse_call(Interpreter& in) {
  bool in_room = in_handler_room(in);
  if (in.frames.size() <= in.call_ceiling) return false;
  raise_overflow(in, in_room, "stack overflow: too many nested calls");
  return true;
}

void OverflowGuard::raise_native_overflow(Interpreter& in) {
  raise_overflow(in, in_handler_room(in), "stack overflow: too many nested native calls");
}

// A catch inside an overflow's finally part leaves the overflow unwinding;
// any other makes it an ordinary exception, so a later throw of it gives
// finally parts their whole depth.
void OverflowGuard::enter_catch(Interpreter& in, const ScriptValue& exception, int32_t unwound,
                                const HandlerRecord* handler) {
  OverflowGuard& g = in.guard;
  if (in.try_stack.size() >= g.try_floor_) return;
  if (in.parent) {
    Interpreter* owner = overflow_finally_owner(*in.parent);
    if (owner && ScriptValue::raw_equal(owner->guard.unwinding_overflow_, exception)) return;
  }
  g.end_unwind(in);
  if (!is_stack_overflow(exception)) return;
  settle_overflow(exception);
  give_room(in, unwound, handler->catch_position, handler->finally_position);
}

// A finally part run by an overflow unwinding from where it was raised
// gets a little room of its own, not the frames the overflow freed; one
// run by an overflow a catch took and threw on (an iterator's loop does)
// gets the room of a catch part.
void OverflowGuard::enter_finally(Interpreter& in, const ScriptValue& exception, int32_t unwound,
                                  const HandlerRecord* handler) {
  if (!is_unwinding_overflow(exception)) {
    if (is_stack_overflow(exception)) give_room(in, unwound, handler->finally_position, handler->end_position);
    return;
  }
  OverflowGuard& g = in.guard;
  g.unwind_ceiling_ = in.frames.size() + (overflowed_in_finally(exception) ? 0 : HANDLER_HEADROOM);
  g.frame_floor_ = in.frames.size();
  g.try_floor_ = in.try_stack.size();
  g.value_floor_ = in.value_stack.size();
  if (!g.unwinding_overflow_.truthy()) ++overflow_finally_parts;
  g.unwinding_overflow_ = exception;
  in.update_call_ceiling();
}

// A handler of an overflow taken near where it was thrown, near the limit
// or while a runaway is under way, gets a room while its part of the frame's
// code, [start, end), runs. One taken far below where it was thrown (the
// program went on) ends the count.
void OverflowGuard::give_room(Interpreter& in, int32_t unwound, uint32_t start, uint32_t end) {
  if (unwound > HANDLER_HEADROOM) {
    handler_overflows = 0;
    return;
  }
  if (handler_overflows == 0 && !near_the_limit(in)) return;
  lift_ended_rooms(in);
  OverflowGuard& g = in.guard;
  if (g.catch_ceiling_ != NO_ROOM) return;  // a handler around this one still runs
  int32_t room = handler_overflows >= RUNAWAY_HANDLER_OVERFLOWS ? RUNAWAY_HANDLER_HEADROOM : HANDLER_HEADROOM;
  g.catch_height_ = in.frames.size();
  g.catch_ceiling_ = in.frames.size() + room;
  g.catch_code_ = in.frame->code;
  g.catch_start_ = start;
  g.catch_end_ = end;
  in.update_call_ceiling();
}

void OverflowGuard::leave_run(Interpreter& in, bool to_native_caller) {
  if (!to_native_caller || in.frames.size() < in.guard.frame_floor_) in.guard.end_unwind(in);
}

// A run nests in its caller's rooms only while they are lowered: most
// resumes pay one test.
void OverflowGuard::nest_in_caller(Interpreter& own, Interpreter& caller) {
  lift_ended_rooms(caller);
  int32_t ceiling = caller.guard.room_ceiling();
  if (ceiling == NO_ROOM) return;
  int32_t room = std::max(ceiling - caller.frames.size(), 0);
  own.guard.inherited_ceiling_ = own.frames.size() + room;
  own.update_call_ceiling();
}

void OverflowGuard::leave_caller(Interpreter& own) {
  own.guard.inherited_ceiling_ = NO_ROOM;
  own.update_call_ceiling();
}

// Its heights lay in the stacks just emptied. Out of line: an
// interpreter taken from the pool rarely had a room in force.
void OverflowGuard::clear(Interpreter& in) {
  OverflowGuard& g = in.guard;
  if (g.unwinding_overflow_.truthy()) --overflow_finally_parts;
  g.unwinding_overflow_.reset();
  g.frame_floor_ = g.try_floor_ = g.value_floor_ = INT32_MAX;
  g.unwind_ceiling_ = g.catch_ceiling_ = g.inherited_ceiling_ = NO_ROOM;
  g.catch_code_ = nullptr;
  in.update_call_ceiling();
}

void OverflowGuard::visit(int delta) { gc_visit_value(delta, unwinding_overflow_); }
