// The stack-overflow guard: how much room the handlers of a stack overflow
// get. Recursion ends at the frame limit or the native-stack guard
// (runtime/core/native_stack.h) with a RuntimeError; what runs after that,
// while the overflow unwinds, must not climb back to the limit from every
// level it leaves, or a runaway whose handlers recurse again would take
// time that grows with the square of its depth. The rules, stated once:
//
// - A finally part run while an overflow unwinds from where it was raised
//   (the error carries a mark until a catch takes it) may call at most
//   HANDLER_HEADROOM frames deeper than itself; once one of them overflows
//   in turn, the rest of that unwind get no room at all, and the one that
//   overflowed passes on the same overflow (no new error per level). A
//   catch inside such a finally part, in its interpreter or in a fiber it
//   started, leaves the overflow unwinding.
// - A catch part that takes an overflow near where it was thrown (less
//   than HEADROOM frames below), and a finally part run by such an
//   overflow after a catch threw it on (an iterator's loop does), get the
//   same room while they run, when they run near the limit (the upper half
//   of the frame limit, or of the native stack) or while a runaway is
//   under way. Small work in a handler (logging, counting, a few calls)
//   always fits.
// - The thread counts the overflows raised again from inside a handler's
//   room; from the RUNAWAY_HANDLER_OVERFLOWS-th on, such handlers get only
//   RUNAWAY_HANDLER_HEADROOM frames, room for small work and no more. An
//   overflow raised outside every handler (a fresh climb: the program went
//   on) ends the count.
// - A fiber started or resumed while its caller's room is in force gets
//   only the room the caller has left: a recursion through fibers would
//   find the whole depth again in each one.
// - Within a room every call counts, natives too: a finally part with no
//   room runs no compilation (a full collection over the whole stack) at
//   every level a runaway unwinds.
//
// A room is in force until a call past it finds its handler over (a
// finally part left without the overflow, a catch part whose frame has
// moved on): the check costs nothing until the limit is reached. The count
// belongs to the thread, as the native stack does; the rooms are heights
// in one interpreter's own stacks.
#pragma once
#include <algorithm>
#include <cstdint>

#include "runtime/core/value.h"

struct Code;
struct HandlerRecord;
class Interpreter;

class OverflowGuard {
 public:
  // How much deeper than itself a handler of an unwinding or nearby
  // overflow may call.
  static constexpr int32_t HANDLER_HEADROOM = 256;
  // Overflows raised inside handlers' rooms before catch parts get only
  // the room of small work.
  static constexpr int32_t RUNAWAY_HANDLER_OVERFLOWS = 16;
  static constexpr int32_t RUNAWAY_HANDLER_HEADROOM = 16;
  // A room not in force.
  static constexpr int32_t NO_ROOM = INT32_MAX;

  // The lowest of the rooms in force, NO_ROOM when none is: kept as it is
  // set, so that the hot paths' test (lowered) is one comparison.
  int32_t room_ceiling() const { return ceiling_; }
  bool lowered() const { return ceiling_ != NO_ROOM; }
  // Takes in the rooms just set or lifted; answers the new room_ceiling.
  int32_t settle_rooms() {
    ceiling_ = std::min({unwind_ceiling_, catch_ceiling_, inherited_ceiling_});
    return ceiling_;
  }

  // A call past the ceiling: false when a handler's room was over and the
  // call may go on, else true with the overflow raised.
  static bool refuse_call(Interpreter& in);
  // Raises the overflow the native-stack guard found, counting it.
  static void raise_native_overflow(Interpreter& in);
  // A catch takes `exception`, thrown `unwound` frames above.
  static void enter_catch(Interpreter& in, const ScriptValue& exception, int32_t unwound, const HandlerRecord* handler);
  // A finally part starts with `exception` pending, thrown `unwound`
  // frames above.
  static void enter_finally(Interpreter& in, const ScriptValue& exception, int32_t unwound,
                            const HandlerRecord* handler);
  // The exception leaves the interpreter's run: to a native caller below
  // the finally part an overflow runs (or none), or out of the run.
  static void leave_run(Interpreter& in, bool to_native_caller);
  // A native (anything but a script function, which enter_function
  // counts) called while a room is in force: true, with the overflow
  // raised, when it is past the ceiling. Asked only while lowered().
  static bool refuse_native(Interpreter& in);
  // A fiber's run starts or resumes in `caller`'s calls, and ends.
  // Called only when the caller's rooms are lowered(), and when the
  // fiber's run inherits_room(): most resumes pay one test each.
  static void nest_in_caller(Interpreter& own, Interpreter& caller);
  static void leave_caller(Interpreter& own);
  bool inherits_room() const { return inherited_ceiling_ != NO_ROOM; }
  // The interpreter's stacks were emptied; called only when lowered().
  static void clear(Interpreter& in);
  void visit(int delta);

 private:
  static void lift_ended_rooms(Interpreter& in);
  static void give_room(Interpreter& in, int32_t unwound, uint32_t start, uint32_t end);
  static bool in_handler_room(Interpreter& in);
  static Interpreter* overflow_finally_owner(Interpreter& in);
  static void count_raised(bool in_room);
  static void raise_overflow(Interpreter& in, bool in_room, const char* what);
  bool overflow_finally_running(const Interpreter& in) const;
  bool catch_room_running(const Interpreter& in) const;
  void end_unwind(Interpreter& in);

  // The finally parts of an overflow unwinding from where it was raised
  // (the error itself records whether one of them overflowed in turn, for
  // the rest of its unwind, through every interpreter): their room, the
  // overflow, and the heights of the innermost one's frame, try record and value (a
  // catch or a native caller at or above them lies inside it).
  int32_t unwind_ceiling_ = NO_ROOM;
  ScriptValue unwinding_overflow_;
  int32_t frame_floor_ = INT32_MAX;
  int32_t try_floor_ = INT32_MAX;
  int32_t value_floor_ = INT32_MAX;
  // The room of a catch part that took a nearby overflow, and where that
  // catch part lies (its frame's code and span).
  int32_t catch_ceiling_ = NO_ROOM;
  int32_t catch_height_ = 0;
  const Code* catch_code_ = nullptr;
  uint32_t catch_start_ = 0;
  uint32_t catch_end_ = 0;
  // A fiber's room while its caller's is in force.
  int32_t inherited_ceiling_ = NO_ROOM;
  // The lowest of the three (settle_rooms).
  int32_t ceiling_ = NO_ROOM;
};
