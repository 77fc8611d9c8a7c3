// Inside the layer: the blend and sampling modes every draw reads. The blend's
// strength for each source alpha is worked out once per mode change, so the
// pixel loops look it up instead of recomputing it.
#pragma once
#include <cstdint>

#include "platform/draw/blend.h"

namespace pitvane::platform::detail {

struct DrawState {
  Blend blend;
  int sampling = 0;          // 0 nearest, 1 bilinear
  uint16_t strength[256]{};  // blend.strength(alpha) for every alpha (up to 1020)

  DrawState() { setBlend(kBlendNone, 255); }
  void setBlend(int mode, int param) {
    blend.mode = mode;
    blend.param = param;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) strength[alpha] = static_cast<uint16_t>(blend.strength(alpha));
  }
};

DrawState& drawState();

}  // namespace pitvane::platform::detail
