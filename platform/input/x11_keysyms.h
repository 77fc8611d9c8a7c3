// Inside the layer: the SDL scancode of a key the X server names by its
// keysym, the scancode of SDL's own events for that key: a key that types a
// character is the key SDL's keymap gives that character (the keymap SDL
// built from the same server's layout), any other key is told by its
// symbol, as SDL's X11 driver tells it.
#pragma once

#include <SDL_scancode.h>

namespace pitvane::platform::detail {

// SDL_SCANCODE_UNKNOWN for a symbol neither rule knows (a character of
// another script than Latin-1, a key no game reads).
SDL_Scancode scancodeForKeysym(unsigned long keysym);

}  // namespace pitvane::platform::detail
