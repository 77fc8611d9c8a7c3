// The thread's stack limit, found once per thread.
#include "runtime/core/native_stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

thread_local constinit uintptr_t native_stack_floor = UINTPTR_MAX;

namespace {
// Halfway between the top of the thread's stack and the lowest address the
// guard counts on; 0 when the system cannot tell.
thread_local constinit uintptr_t native_stack_middle = 0;

constexpr std::size_t KIB = 1024;

// The reserve holds what may still run below the last check that passed:
// one step to the next check (the deepest is a native calling back into
// script code: the instruction loop, the native and the call into a new
// loop, under 2 KiB in the normal build), raising the error (about as
// much), and the natives a handler at that depth calls without a check of
// their own (printing, formatting: a few KiB). Not a share of the stack:
// every byte held back is depth lost to recursion through natives, about
// 1.7 KiB a level through an iterator's block. The sanitizer build's frames are
// far larger (unoptimised, with redzones around every local: a level of
// recursion through natives takes 14 to 25 times the stack), and so are
// both figures here.
// g++ says it builds with AddressSanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define PITVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PITVANE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(PITVANE_ADDRESS_SANITIZER)
constexpr std::size_t RESERVE = 16 * KIB * 32;
constexpr std::size_t TRUSTED_SCALE = 16;
#else
constexpr std::size_t RESERVE = 16 * KIB;
constexpr std::size_t TRUSTED_SCALE = 1;
#endif

// The most stack the guard counts on. With no limit (`ulimit -s
// unlimited`) the system reports the whole gap below the stack, terabytes
// the thread could never use: a runaway through fibers or natives would
// grow the heap beside it for minutes. A larger limit is trusted only up
// to this; it is twice the usual default.
constexpr std::size_t MAX_TRUSTED_STACK = 16 * KIB * KIB * TRUSTED_SCALE;

// The lowest address the thread's calls may reach (the top of its stack
// less what is trusted of it) plus the reserve, and the middle of what is
// trusted; 0 (nothing is refused) when the system cannot tell.
uintptr_t find_floor() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  int failed = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (failed || !low || !size) return 0;
  uintptr_t top = reinterpret_cast<uintptr_t>(low) + size;
  std::size_t usable = std::min(size, MAX_TRUSTED_STACK);
  native_stack_middle = top - usable / 2;
  return top - usable + std::min(usable / 4, RESERVE);
}
}  // namespace

bool native_stack_exhausted_slow(uintptr_t here) {
  if (native_stack_floor == UINTPTR_MAX) {
    native_stack_floor = find_floor();
    return here < native_stack_floor;
  }
  return true;
}

bool native_stack_past_half() {
  if (native_stack_floor == UINTPTR_MAX) native_stack_floor = find_floor();
  return native_stack_position() < native_stack_middle;
}
