// Which keys the display server holds down, asked when a window gets the
// keyboard focus: a key that was already down then was pressed for another
// window. SDL reports only the modifier keys it finds down at that moment
// (its keyboard state and events say nothing of the others until the key
// repeats), so the server is asked directly where it can be.
#pragma once
#include <optional>

namespace pitvane::platform::detail {

using EscapeQuery = std::optional<bool> (*)();

// Whether Esc is down on the display now; none where that cannot be asked
// (a video driver other than X11, or no X library to load).
std::optional<bool> escapeDownOnDisplay();

// Ends the connection escapeDownOnDisplay() opened, if any.
void closeDisplayKeys();

// Tests stand in for the display (null restores it).
void setEscapeDownQuery(EscapeQuery query);

}  // namespace pitvane::platform::detail
