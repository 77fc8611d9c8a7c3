// Inside the layer: blending a run of source pixels onto a run of the back
// screen. One loop is specialised per blend mode and transparency, chosen
// once per draw, so the pixel loop neither calls a function nor branches on
// the mode. Results equal Blend::apply pixel for pixel.
#pragma once
#include <cstdint>

#include "platform/draw/draw_state.h"

namespace pitvane::platform::detail {

// Blends src[0..count) onto dst[0..count) with the state's blend mode.
using SpanBlender = void (*)(uint32_t* dst, const uint32_t* src, int count, const DrawState& state);

SpanBlender selectSpanBlender(int mode, bool transparent);

}  // namespace pitvane::platform::detail
