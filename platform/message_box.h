// A message box for texts the user must see (compile errors).
#pragma once

namespace pitvane::platform {

inline constexpr int kMessageBoxOk = 1;  // the result when OK was pressed

// Shows `text` under `caption` (both Shift_JIS) with an OK button and waits
// until it is closed. With no display (no X11 or Wayland display, or SDL's
// offscreen or dummy video driver) it writes "caption: text" and a line feed
// to standard error instead and returns at once. Always kMessageBoxOk.
int showMessageBox(const char* text, const char* caption);

// Whether showMessageBox would show a box (a display is there) rather than
// write to standard error; a caller that must wait for the user without a
// box (a compile error to be fixed) waits some other way.
bool canShowMessageBox();

}  // namespace pitvane::platform
