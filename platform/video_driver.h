// Inside the layer: which of SDL's video drivers show nothing to anyone.
#pragma once

namespace pitvane::platform::detail {

// "offscreen", "dummy" and "evdev" open no window a person can see; a null
// name (no driver) shows nothing either.
bool driverShowsNothing(const char* name);

}  // namespace pitvane::platform::detail
