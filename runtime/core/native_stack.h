// The guard on native stack depth. Script calls nest on the interpreter's own
// stacks, but a native that calls back into script code, a fiber (each runs
// on an interpreter of its own), a walk over a class's bases and the
// compiler's passes over a tree all nest on the thread's native stack, where
// no counter of one interpreter sees them all. They all ask this one guard,
// which compares the current frame's address with the thread's stack limit,
// so it counts the real bytes whatever the frames' sizes (the sanitizer
// build's frames are several times larger) and whichever interpreter runs.
#pragma once
#include <cstdint>

// Below this address the thread's stack has less than the reserve left;
// UINTPTR_MAX until the thread first asks.
extern thread_local constinit uintptr_t native_stack_floor;

bool native_stack_exhausted_slow(uintptr_t here);

// Whether more than half the stack the guard counts on is in use: what
// runs there runs near the limit, however few frames any one interpreter
// holds (the stack-overflow guard's handlers, runtime/vm/overflow_guard.h).
bool native_stack_past_half();

// Whether a nested native call must be refused: less than the reserve (what
// raising an error, unwinding and a handler's own work need) is left.
inline bool native_stack_exhausted() {
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (here >= native_stack_floor) [[likely]]
    return false;
  return native_stack_exhausted_slow(here);
}
