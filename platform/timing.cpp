/*
 * Timing for the platform layer: the timer period calls do nothing, sleeps use the standard thread
 * library, and time comes from a steady clock.
 */
#include "platform/timing.h"

#include <chrono>
#include <thread>

namespace pitvane::platform {

int beginTimerPeriod(int) { return 0; }
int endTimerPeriod(int) { return 0; }

void sleepMilliseconds(int milliseconds) {
  // A zero or negative wait only gives up the time slice.
  if (milliseconds <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t nowMilliseconds() {
  using namespace std::chrono;
  // The steady clock's epoch is not fixed, so only differences between two readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace pitvane::platform
