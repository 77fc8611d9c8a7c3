// Inside the layer: one pixel of a draw, blended onto the back screen.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/draw/draw.h"

namespace pitvane::platform::detail {

// x * y / 255 rounded, exact for 0..255 inputs.
inline uint32_t mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

struct Blend {
  int mode = kBlendNone;
  int param = 255;  // already clamped to 0..255

  // The effective alpha (0..255, or up to 1020 for additive x4).
  uint32_t strength(uint32_t alpha) const {
    switch (mode) {
      case kBlendNone:
        return alpha;
      case kBlendAlphaX4:
        return std::min<uint32_t>(255, (alpha * param * 4 + 127) / 255);
      case kBlendAddX4:
        return (alpha * param * 4 + 127) / 255;
      default:
        return mul255(alpha, param);
    }
  }

  void apply(uint32_t& dst, uint32_t src, bool transparent) const {
    uint32_t a = strength(transparent ? src >> 24 : 255);
    if (a == 0) return;
    if (a == 255 && (mode == kBlendNone || mode == kBlendAlpha || mode == kBlendAlphaX4)) {
      dst = src | 0xFF000000;  // opaque: a plain copy
      return;
    }
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      uint32_t d = (dst >> shift) & 0xFF;
      uint32_t s = (src >> shift) & 0xFF;
      uint32_t r;
      switch (mode) {
        case kBlendAdd:
        case kBlendAddX4:
          r = std::min<uint32_t>(255, d + (s * a + 127) / 255);
          break;
        case kBlendSubtract:
          r = d - std::min(d, mul255(s, a));
          break;
        case kBlendMultiply:
          r = d - mul255(mul255(d, 255 - s), a);
          break;
        case kBlendInvert:
          r = std::min<uint32_t>(255, d + mul255(255 - s, a) - mul255(d, a));
          break;
        default:
          r = std::min<uint32_t>(255, d + mul255(s, a) - mul255(d, a));
          break;  // none, alpha, alpha x4
      }
      out |= r << shift;
    }
    dst = out;
  }
};

}  // namespace pitvane::platform::detail
