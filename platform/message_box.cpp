#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/sjis.h"

namespace pitvane::platform {

namespace {

bool isHeadlessDriver(const char* name) {
  return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

bool haveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  if (isHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
  return !isHeadlessDriver(SDL_GetCurrentVideoDriver());
}

}  // namespace

bool canShowMessageBox() { return haveDisplay(); }

int showMessageBox(const char* text, const char* caption) {
  std::string body = sjisToUtf8(text ? text : "");
  std::string title = sjisToUtf8(caption ? caption : "");
  if (!haveDisplay() ||
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), body.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    std::fflush(stderr);
  }
  return kMessageBoxOk;
}

}  // namespace pitvane::platform
