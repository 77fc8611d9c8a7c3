/*
 * Converts Shift_JIS text to UTF-8 and shows it in an SDL message box, or writes it to standard
 * error when haveDisplay finds no display or the box fails.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/sjis.h"
#include "platform/video_driver.h"

namespace pitvane::platform {

namespace {

// An empty variable counts as unset, and a requested driver that shows nothing rules out a box
// even when a display variable is set.
bool haveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested && detail::driverShowsNothing(requested)) return false;
  // Before the window exists no driver runs yet: the box brings up its own.
  const char* current = SDL_GetCurrentVideoDriver();
  return !current || !detail::driverShowsNothing(current);
}

}  // namespace

bool canShowMessageBox() { return haveDisplay(); }

int showMessageBox(const char* text, const char* caption) {
  std::string body = sjisToUtf8(text ? text : "");
  std::string title = sjisToUtf8(caption ? caption : "");
  // A nonzero result from SDL means the box failed, so the text still reaches standard error.
  if (!haveDisplay() ||
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
  }
  return kMessageBoxOk;
}

}  // namespace pitvane::platform
