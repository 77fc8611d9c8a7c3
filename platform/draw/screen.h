// Inside the layer: the back screen every draw call writes to. It is plain
// memory, so every blend mode, the filter and the pixel read-back behave the
// same on any SDL renderer, including the software one used headless.
#pragma once
#include <cstdint>
#include <vector>

namespace pitvane::platform::detail {

struct BackScreen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, alpha always 255
  // Draw area (clip): x1 <= x < x2, y1 <= y < y2, always inside the screen.
  int clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
  uint32_t background = 0xFF000000;
};

BackScreen& backScreen();

// Allocates the back screen (black, draw area the whole screen) or frees it.
void resetBackScreen(int width, int height);

}  // namespace pitvane::platform::detail
