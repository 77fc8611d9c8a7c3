#include "platform/icon.h"

#include <cstdlib>

namespace pitvane::platform::detail {

// Resource 101, the program icon: a teal diamond (the pit) crossed by a light
// bar (the vane) on transparency, drawn here so that no binary asset ships.
bool builtInIcon(int resourceId, Image& out) {
  if (resourceId != 101) return false;
  constexpr int kSize = 32;
  out.width = out.height = kSize;
  out.pixels.assign(kSize * kSize, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int d = std::abs(2 * x + 1 - kSize) + std::abs(2 * y + 1 - kSize);
      uint32_t& p = out.pixels[y * kSize + x];
      if (d < kSize - 2) p = 0xFF008080;
      if (d < kSize - 2 && std::abs(y - x) <= 2) p = 0xFFE0F0F0;
      if (d >= kSize - 4 && d < kSize) p = 0xFF004040;
    }
  }
  return true;
}

}  // namespace pitvane::platform::detail
