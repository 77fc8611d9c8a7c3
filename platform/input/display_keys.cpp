#include "platform/input/display_keys.h"

#include <SDL.h>

#include <cstring>

namespace pitvane::platform::detail {

namespace {

// The few Xlib calls, from the library SDL itself loads for its X11 driver:
// loaded at run time, so the program needs no X library to start.
struct XKeys {
  using Display = void;
  using OpenDisplay = Display* (*)(const char*);
  using CloseDisplay = int (*)(Display*);
  using QueryKeymap = int (*)(Display*, char[32]);
  using KeysymToKeycode = unsigned char (*)(Display*, unsigned long);
  static constexpr unsigned long kEscapeKeysym = 0xFF1B;  // XK_Escape

  void* library = nullptr;
  Display* display = nullptr;
  CloseDisplay close = nullptr;
  QueryKeymap queryKeymap = nullptr;
  unsigned escapeKeycode = 0;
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
    auto toKeycode = reinterpret_cast<KeysymToKeycode>(SDL_LoadFunction(library, "XKeysymToKeycode"));
    if (openDisplay && close && queryKeymap && toKeycode) display = openDisplay(nullptr);
    if (display) escapeKeycode = toKeycode(display, kEscapeKeysym);
    if (display && escapeKeycode == 0) shut();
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

std::optional<bool> escapeDownOnDisplay() {
  XKeys& x = xkeys();
  if (!x.open()) return std::nullopt;
  char keymap[32] = {};
  x.queryKeymap(x.display, keymap);
  return (keymap[x.escapeKeycode / 8] >> (x.escapeKeycode % 8) & 1) != 0;
}

void closeDisplayKeys() {
  xkeys().shut();
  xkeys().tried = false;
}

}  // namespace pitvane::platform::detail
