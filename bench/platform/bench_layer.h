// Shared set-up of the platform benchmarks: a headless layer of a given size
// and graphs whose pixels are written directly, so any alpha pattern can be
// made without an encoder.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "platform/draw/graph.h"
#include "platform/draw/graph_store.h"
#include "platform/window.h"

namespace pvbench {

namespace pv = pitvane::platform;

// Re-initialises the layer only when the wanted back-screen size changes, so
// benchmarks of one size share a single window.
inline void useLayer(int width, int height) {
  static int currentWidth = 0, currentHeight = 0;
  if (width == currentWidth && height == currentHeight) return;
  if (pv::isInitialised()) pv::shutdown();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  pv::setGraphMode(width, height, 32, 60);
  pv::setWindowMode(true);
  pv::setWaitVSync(false);  // present() must not sleep inside a benchmark
  pv::init();
  currentWidth = width;
  currentHeight = height;
}

// A graph whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
inline int filledGraph(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  int g = pv::makeGraph(width, height);
  pv::detail::GraphView view;
  pv::detail::findGraph(g, view);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) view.row(y)[x] = colour(x, y);
  return g;
}

// An opaque two-colour checker of 8-pixel squares.
inline int checkerGraph(int size) {
  return filledGraph(size, size, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0xFFF0C020u : 0xFF2040C0u; });
}

}  // namespace pvbench
