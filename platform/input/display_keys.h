// Inside the layer: which keys the display server holds down, asked when a
// window gets the keyboard focus: a key that was already down then was
// pressed for another window. SDL reports only the modifier keys it finds
// down at that moment (its keyboard state and events say nothing of the
// others until the key repeats), so the server is asked directly where it
// can be.
#pragma once
#include <SDL_scancode.h>

#include <bitset>
#include <optional>

namespace pitvane::platform::detail {

// Keys by SDL scancode.
using KeySet = std::bitset<SDL_NUM_SCANCODES>;

// The keys down on the display now; none where that cannot be asked (a
// video driver other than X11, or no X library to load).
std::optional<KeySet> keysDownOnDisplay();

// Ends the connection keysDownOnDisplay() opened, if any.
void closeDisplayKeys();

}  // namespace pitvane::platform::detail
