#include "platform/input/display_keys.h"

#include <SDL.h>

#include <cstring>

#include "platform/input/x11_keysyms.h"

namespace pitvane::platform::detail {

namespace {

// The few Xlib calls, from the library SDL itself loads for its X11 driver:
// loaded at run time, so the program needs no X library to start.
struct XKeys {
  using Display = void;
  using OpenDisplay = Display* (*)(const char*);
  using CloseDisplay = int (*)(Display*);
  using QueryKeymap = int (*)(Display*, char[32]);
  using KeycodeToKeysym = unsigned long (*)(Display*, unsigned, int, int);  // a KeyCode, widened

  void* library = nullptr;
  Display* display = nullptr;
  CloseDisplay close = nullptr;
  QueryKeymap queryKeymap = nullptr;
  KeycodeToKeysym keysymOf = nullptr;
  bool tried = false;  // one attempt per run: a failure stays a failure

  // A connection of its own to the display SDL opened (both follow
  // DISPLAY): the key state is the server's, whichever client asks.
  bool open() {
    if (tried) return display != nullptr;
    tried = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    library = SDL_LoadObject("libX11.so.6");
    if (!library) return false;
    auto openDisplay = reinterpret_cast<OpenDisplay>(SDL_LoadFunction(library, "XOpenDisplay"));
    close = reinterpret_cast<CloseDisplay>(SDL_LoadFunction(library, "XCloseDisplay"));
    queryKeymap = reinterpret_cast<QueryKeymap>(SDL_LoadFunction(library, "XQueryKeymap"));
    keysymOf = reinterpret_cast<KeycodeToKeysym>(SDL_LoadFunction(library, "XkbKeycodeToKeysym"));
    if (openDisplay && close && queryKeymap && keysymOf) display = openDisplay(nullptr);
    return display != nullptr;
  }

  void shut() {
    if (display) close(display);
    display = nullptr;
    if (library) SDL_UnloadObject(library);
    library = nullptr;
  }
};

XKeys& xkeys() {
  static XKeys& keys = *new XKeys;  // shut by closeDisplayKeys, never destroyed
  return keys;
}

}  // namespace

// A key is named by its symbol in the layout's first group and level, the
// symbol SDL's keymap was built from.
std::optional<KeySet> keysDownOnDisplay() {
  XKeys& x = xkeys();
  if (!x.open()) return std::nullopt;
  char keymap[32] = {};
  x.queryKeymap(x.display, keymap);
  KeySet down;
  for (unsigned keycode = 0; keycode < 256; ++keycode) {
    if (!(keymap[keycode / 8] >> (keycode % 8) & 1)) continue;
    SDL_Scancode scancode = scancodeForKeysym(x.keysymOf(x.display, keycode, 0, 0));
    if (scancode != SDL_SCANCODE_UNKNOWN) down.set(scancode);
  }
  return down;
}

void closeDisplayKeys() {
  xkeys().shut();
  xkeys().tried = false;
}

}  // namespace pitvane::platform::detail
