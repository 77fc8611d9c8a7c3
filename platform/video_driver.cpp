#include "platform/video_driver.h"

#include <cstring>

namespace pitvane::platform::detail {

// SDL falls back to these when no display is reachable, and tests and
// benchmarks ask for "dummy" by name.
bool driverShowsNothing(const char* name) {
  static constexpr const char* kUnseen[] = {"offscreen", "dummy", "evdev"};
  if (!name) return true;
  for (const char* unseen : kUnseen) {
    if (std::strcmp(name, unseen) == 0) return true;
  }
  return false;
}

}  // namespace pitvane::platform::detail
