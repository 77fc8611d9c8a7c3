// How long a test may wait for an event: a base figure, enough for the
// normal build on a busy machine with four cores or more, times the scale
// that ctest passes in PITVANE_TIME_SCALE (from the build and the cores; see
// cmake/PitvaneTesting.cmake). A test run by hand without it keeps the base.
// Only a hang should ever reach a limit, so a limit never decides a result
// that a slow machine could change.
#pragma once
#include <chrono>
#include <cstdlib>

namespace pitvane::test {

// The scale from the environment, read once; 1 when unset or not a positive
// whole number.
inline int timeScale() {
  static const int scale = [] {
    const char* text = std::getenv("PITVANE_TIME_SCALE");
    int value = text ? std::atoi(text) : 1;
    return value > 0 ? value : 1;
  }();
  return scale;
}

// The limit for a wait whose base is `base`.
inline std::chrono::milliseconds scaled(std::chrono::milliseconds base) { return base * timeScale(); }

}  // namespace pitvane::test
