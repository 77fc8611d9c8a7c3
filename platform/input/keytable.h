// The engine names keys by their 8-bit keyboard scan codes (Esc 0x01, the
// arrows 0xC8 up, 0xD0 down, 0xCB left, 0xCD right, ...). This table maps
// each to the SDL scancode of the key in the same physical place, so a game
// plays the same on any keyboard layout.
#pragma once

namespace pitvane::platform {

// The SDL scancode (an SDL_Scancode value) for a scan code, 0 when none.
int sdlScancodeForKey(int keyCode);

}  // namespace pitvane::platform
