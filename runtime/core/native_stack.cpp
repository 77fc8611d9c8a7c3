// The thread's stack limit, found once per thread.
#include "runtime/core/native_stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

thread_local constinit uintptr_t native_stack_floor = UINTPTR_MAX;

namespace {
// A quarter of a small stack, at most this much of a large one: room for
// the error, the unwinding and a handler at the deepest level.
constexpr std::size_t MAX_RESERVE = std::size_t(1) << 20;

// The lowest usable address of this thread's stack plus the reserve; 0
// (nothing is refused) when the system cannot tell.
uintptr_t find_floor() {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  std::size_t size = 0;
  int failed = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (failed || !low || !size) return 0;
  return reinterpret_cast<uintptr_t>(low) + std::min(size / 4, MAX_RESERVE);
}
}  // namespace

bool native_stack_exhausted_slow(uintptr_t here) {
  if (native_stack_floor == UINTPTR_MAX) {
    native_stack_floor = find_floor();
    return here < native_stack_floor;
  }
  return true;
}
