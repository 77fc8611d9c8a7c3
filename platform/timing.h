// Timer services. Linux timers and sleeps already have sub-millisecond
// resolution, so the system timer period calls have nothing to change.
#pragma once
#include <cstdint>

namespace pitvane::platform {

// Accept any period and return 0 (success); they change nothing.
int beginTimerPeriod(int milliseconds);
int endTimerPeriod(int milliseconds);

// Sleeps at least `milliseconds` (0 just yields).
void sleepMilliseconds(int milliseconds);

// Milliseconds on a monotonic clock.
int64_t nowMilliseconds();

}  // namespace pitvane::platform
