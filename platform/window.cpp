#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/files/archive.h"
#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/draw/graph.h"
#include "platform/icon.h"
#include "platform/lifecycle.h"
#include "platform/video_driver.h"
#include "platform/draw/screen.h"
#include "platform/files/sjis.h"
#include "platform/quit_signal.h"

namespace pitvane::platform {

namespace {

struct Settings {
  int iconResource = -1;
  std::string title = "Pitvane";  // Shift_JIS
  bool areaSet = false;
  int areaX1 = 0, areaY1 = 0, areaX2 = 0, areaY2 = 0;
  int width = 640, height = 480;
  bool windowed = true;
  bool waitVSync = true;
  bool resizable = false;
};

struct Frame {
  Settings settings;
  bool initialised = false;
  bool closed = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool rendererWaitsForVSync = false;
  bool headless = false;  // SDL's dummy video driver: nobody watches the frames
  std::chrono::steady_clock::time_point nextFrame{};
};

Frame& frame() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static Frame& f = *new Frame;
  return f;
}

void applyIcon(Frame& f) {
  Image icon;
  if (!detail::builtInIcon(f.settings.iconResource, icon)) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(f.window, s);
  SDL_FreeSurface(s);
}

// A vertical-sync renderer paces itself; otherwise sleep to the next 60 Hz tick
// so the game runs at its intended speed on a software renderer too. Under
// the dummy driver (tests, benchmarks) frames run as fast as they can.
void paceFrame(Frame& f) {
  using namespace std::chrono;
  if (!f.settings.waitVSync || f.rendererWaitsForVSync || f.headless) return;
  constexpr auto kPeriod = duration_cast<steady_clock::duration>(duration<double>(1.0 / 60.0));
  auto now = steady_clock::now();
  if (f.nextFrame < now - kPeriod) f.nextFrame = now;  // fell behind: do not try to catch up
  std::this_thread::sleep_until(f.nextFrame);
  f.nextFrame += kPeriod;
}

void destroyWindow(Frame& f) {
  if (f.texture) SDL_DestroyTexture(f.texture);
  if (f.renderer) SDL_DestroyRenderer(f.renderer);
  if (f.window) SDL_DestroyWindow(f.window);
  f.texture = nullptr;
  f.renderer = nullptr;
  f.window = nullptr;
}

// SDL falls back to drivers that open no window anyone can see when no
// display is reachable: a program run that way would play on unseen for
// ever. A driver the user names (SDL_VIDEODRIVER=dummy for tests) is what
// was asked for.
bool driverRequested() {
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return requested && *requested;
}

}  // namespace

namespace detail {
BackScreen& backScreen() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static BackScreen& s = *new BackScreen;
  return s;
}

void resetBackScreen(int width, int height) {
  BackScreen& s = backScreen();
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000);
  s.pixels.shrink_to_fit();
  s.clipX1 = s.clipY1 = 0;
  s.clipX2 = width;
  s.clipY2 = height;
}
}  // namespace detail

void setWindowIconResource(int resourceId) { frame().settings.iconResource = resourceId; }

void setWindowTitle(const char* sjisTitle) {
  Frame& f = frame();
  f.settings.title = sjisTitle ? sjisTitle : "";
  if (f.window) SDL_SetWindowTitle(f.window, sjisToUtf8(f.settings.title).c_str());
}

void setFullScreenDisplayArea(int x1, int y1, int x2, int y2) {
  Settings& s = frame().settings;
  s.areaSet = x2 > x1 && y2 > y1;
  s.areaX1 = x1;
  s.areaY1 = y1;
  s.areaX2 = x2;
  s.areaY2 = y2;
}

int setGraphMode(int width, int height, int colourBits, int /*refreshRate*/) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || (colourBits != 32 && colourBits != 0)) {
    return detail::fail(-1, "graph mode " + std::to_string(width) + " x " + std::to_string(height) + " x " +
                                std::to_string(colourBits) + " is not supported");
  }
  frame().settings.width = width;
  frame().settings.height = height;
  return 0;
}

void setWindowMode(bool windowed) { frame().settings.windowed = windowed; }
void setLogOutput(bool) {}
void setWaitVSync(bool on) { frame().settings.waitVSync = on; }
void setRunWhenInactive(bool) {}
void setWindowResizable(bool on) { frame().settings.resizable = on; }
void setKeepFpuPrecision(bool) {}
void setAllowMultipleInstances(bool) {}

int init() {
  Frame& f = frame();
  if (f.initialised) return 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return detail::fail(-1, std::string("no display: ") + SDL_GetError());
  }
  if (!driverRequested() && detail::driverShowsNothing(SDL_GetCurrentVideoDriver())) {
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none";
    SDL_Quit();
    return detail::fail(-1, "no display (SDL found only its \"" + driver +
                                "\" video driver, which shows nothing; set DISPLAY, or SDL_VIDEODRIVER to choose one)");
  }
  const Settings& s = f.settings;
  Uint32 flags = s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (s.windowed && s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  f.window = SDL_CreateWindow(sjisToUtf8(s.title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                              s.height, flags);
  if (!f.window) {
    std::string why = SDL_GetError();
    SDL_Quit();
    return detail::fail(-1, "init: cannot open the window: " + why);
  }
  Uint32 vsync = s.waitVSync ? SDL_RENDERER_PRESENTVSYNC : 0;
  f.renderer = SDL_CreateRenderer(f.window, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!f.renderer) f.renderer = SDL_CreateRenderer(f.window, -1, SDL_RENDERER_SOFTWARE);
  if (f.renderer) {
    f.texture = SDL_CreateTexture(f.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
  }
  if (!f.texture) {
    std::string why = SDL_GetError();
    destroyWindow(f);
    SDL_Quit();
    return detail::fail(-1, "init: cannot make a renderer: " + why);
  }
  SDL_RendererInfo info;
  f.rendererWaitsForVSync = SDL_GetRendererInfo(f.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
                            !(info.flags & SDL_RENDERER_SOFTWARE);
  if (!s.windowed && s.areaSet) {
    SDL_RenderSetLogicalSize(f.renderer, s.areaX2 - s.areaX1, s.areaY2 - s.areaY1);
  } else {
    SDL_RenderSetLogicalSize(f.renderer, s.width, s.height);
  }
  applyIcon(f);
  detail::resetBackScreen(s.width, s.height);
  detail::openAudioDevice();
  detail::startInput();
  const char* driver = SDL_GetCurrentVideoDriver();
  f.headless = driver && std::string(driver) == "dummy";
  f.closed = false;
  f.nextFrame = std::chrono::steady_clock::now();
  f.initialised = true;
  detail::watchQuitSignals();
  return 0;
}

void shutdown() {
  Frame& f = frame();
  if (!f.initialised) return;
  detail::stopInput();
  detail::closeAudioDevice();
  deleteAllGraphs();
  closeAllFiles();
  closeArchives();
  destroyWindow(f);
  detail::resetBackScreen(0, 0);
  detail::unwatchQuitSignals();
  SDL_Quit();
  f.initialised = false;
  f.closed = false;
}

bool isInitialised() { return frame().initialised; }

int processMessages() {
  Frame& f = frame();
  if (!f.initialised) return -1;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      f.closed = true;
    }
    detail::handleInputEvent(event);
  }
  detail::afterInputEvents();
  return f.closed ? -1 : 0;
}

int setDrawScreenBack() { return 0; }

void setBackgroundColour(int red, int green, int blue) {
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  detail::backScreen().background = 0xFF000000u | c(red) << 16 | c(green) << 8 | c(blue);
}

int setDrawArea(int x1, int y1, int x2, int y2) {
  detail::BackScreen& s = detail::backScreen();
  s.clipX1 = std::clamp(x1, 0, s.width);
  s.clipY1 = std::clamp(y1, 0, s.height);
  s.clipX2 = std::clamp(x2, s.clipX1, s.width);
  s.clipY2 = std::clamp(y2, s.clipY1, s.height);
  return 0;
}

int clearDrawScreen() {
  detail::BackScreen& s = detail::backScreen();
  if (s.pixels.empty()) return detail::fail(-1, "clear: the layer is not initialised");
  if (s.clipX1 >= s.clipX2 || s.clipY1 >= s.clipY2) return 0;
  // One row filled, the others copied from it: the copy runs in wide
  // stores, a fill loop of 32-bit values in single ones.
  size_t count = static_cast<size_t>(s.clipX2 - s.clipX1);
  uint32_t* first = s.pixels.data() + static_cast<size_t>(s.clipY1) * s.width + s.clipX1;
  std::fill_n(first, count, s.background);
  for (int y = s.clipY1 + 1; y < s.clipY2; ++y)
    std::memcpy(s.pixels.data() + static_cast<size_t>(y) * s.width + s.clipX1, first, count * sizeof(uint32_t));
  return 0;
}

int present() {
  Frame& f = frame();
  if (!f.initialised) return detail::fail(-1, "present: the layer is not initialised");
  const detail::BackScreen& s = detail::backScreen();
  // One upload of the whole back screen into the streaming texture. The
  // target is cleared even when the copy covers it: after a present its
  // contents are undefined, and a window the desktop resized shows bars.
  SDL_UpdateTexture(f.texture, nullptr, s.pixels.data(), s.width * 4);
  SDL_SetRenderDrawColor(f.renderer, 0, 0, 0, 255);
  SDL_RenderClear(f.renderer);
  const Settings& set = f.settings;
  if (!set.windowed && set.areaSet) {
    // The part of the display area that lies on the back screen.
    SDL_Rect src{std::max(set.areaX1, 0), std::max(set.areaY1, 0), 0, 0};
    src.w = std::min(set.areaX2, s.width) - src.x;
    src.h = std::min(set.areaY2, s.height) - src.y;
    if (src.w > 0 && src.h > 0) {
      SDL_Rect dst{src.x - set.areaX1, src.y - set.areaY1, src.w, src.h};
      SDL_RenderCopy(f.renderer, f.texture, &src, &dst);
    }
  } else {
    SDL_RenderCopy(f.renderer, f.texture, nullptr, nullptr);
  }
  paceFrame(f);
  SDL_RenderPresent(f.renderer);
  return 0;
}

const uint32_t* backScreenPixels(int* width, int* height) {
  const detail::BackScreen& s = detail::backScreen();
  if (width) *width = s.width;
  if (height) *height = s.height;
  return s.pixels.empty() ? nullptr : s.pixels.data();
}

uint32_t backScreenPixel(int x, int y) {
  const detail::BackScreen& s = detail::backScreen();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  return s.pixels[static_cast<size_t>(y) * s.width + x];
}

}  // namespace pitvane::platform
