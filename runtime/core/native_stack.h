// The guard on native stack depth. Script calls nest on the interpreter's own
// stacks, but a native that calls back into script code, a fiber (each runs
// on an interpreter of its own), a walk over a class's bases and the
// compiler's passes over a tree all nest on the thread's native stack, where
// no counter of one interpreter sees them all. They all ask this one guard,
// which compares the stack pointer with the thread's stack limit, so it
// counts the real bytes whatever the frames' sizes (the sanitizer build's
// frames are several times larger) and whichever interpreter runs.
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

// Where the calling function's frame stands on the stack. The stack
// pointer itself where the compiler lets it be read: asking for the frame's
// address would make every function that asks set up a frame pointer, three
// instructions on each call of the hottest paths that ask. Read where it is
// asked (volatile): never moved out of a loop or across a call.
[[gnu::always_inline]] inline uintptr_t native_stack_position() {
#if defined(__x86_64__)
  uintptr_t here;
  asm volatile("mov %%rsp, %0" : "=r"(here));
  return here;
#elif defined(__aarch64__)
  uintptr_t here;
  asm volatile("mov %0, sp" : "=r"(here));
  return here;
#else
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// Whether a nested native call must be refused: less than the reserve (what
// raising an error, unwinding and a handler's own work need) is left.
inline bool native_stack_exhausted() {
  uintptr_t here = native_stack_position();
  if (here >= native_stack_floor) [[likely]]
    return false;
  return native_stack_exhausted_slow(here);
}
