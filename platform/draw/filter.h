// Graph filters: a filter reads one graph and writes another.
#pragma once

namespace pitvane::platform {

inline constexpr int kFilterHsb = 4;

// Applies filter `type` from `source` into `target` over the region both
// graphs cover (the top-left min(width) x min(height) pixels); the target's
// other pixels are untouched. Only kFilterHsb exists; its four values:
//   p1 hue mode: 0 rotates each pixel's hue by p2 degrees, 1 sets every hue
//      to p2 degrees (colourise);
//   p2 hue in degrees, any value (taken modulo 360);
//   p3 saturation change -255..255: the saturation is scaled by 1 + p3/255
//      (-255 gives grey, 255 doubles it), then kept within 0..1;
//   p4 brightness change -255..255: negative scales the HSV value towards
//      black by 1 + p4/255, positive moves each colour channel towards white
//      by p4/255 (255 gives white).
// Alpha is copied. Source and target may be the same graph. 0, or -1 for an
// unknown graph or filter type.
int graphFilterBlt(int source, int target, int type, int p1, int p2, int p3, int p4);

}  // namespace pitvane::platform
