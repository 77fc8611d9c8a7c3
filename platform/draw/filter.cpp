/*
 * Recolours pixels by hue, saturation and brightness: each pixel goes to HSV, has its hue rotated
 * or replaced, its saturation scaled and its value darkened, comes back to ARGB, and is then faded
 * towards white when brightening. graphFilterBlt checks both handles and the filter type, gets a
 * writable target, and writes the filtered source pixel by pixel over the region the two graphs
 * share.
 */
#include "platform/draw/filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/draw/graph_store.h"

namespace pitvane::platform {

namespace {

struct Hsv {
  double h, s, v;  // h in degrees 0..360, s and v in 0..1
};

Hsv toHsv(uint32_t argb) {
  double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0, b = (argb & 0xFF) / 255.0;
  double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  double h = 0;
  if (d > 0) {
    // Red's sector can give a negative quotient: r 1, g 0, b 0.5 gives -0.5, so -30, which becomes
    // 330 below.
    if (mx == r)
      h = 60 * std::fmod((g - b) / d, 6.0);
    else if (mx == g)
      h = 60 * ((b - r) / d + 2);
    else
      h = 60 * ((r - g) / d + 4);
  }
  if (h < 0) h += 360;
  // A grey pixel keeps hue 0, and black gets saturation 0 rather than dividing by zero.
  return {h, mx > 0 ? d / mx : 0, mx};
}

uint32_t fromHsv(Hsv c, uint32_t alpha) {
  double chroma = c.v * c.s;
  double hp = c.h / 60.0;
  double x = chroma * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  // The % 6 sends a hue of exactly 360 back to sector 0.
  switch (static_cast<int>(hp) % 6) {
    case 0:
      r = chroma, g = x;
      break;
    case 1:
      r = x, g = chroma;
      break;
    case 2:
      g = chroma, b = x;
      break;
    case 3:
      g = x, b = chroma;
      break;
    case 4:
      r = x, b = chroma;
      break;
    default:
      r = chroma, b = x;
      break;
  }
  double m = c.v - chroma;
  // lround rounds halves away from zero, and the clamp holds the channel within 0..255.
  auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return alpha << 24 | byte(r + m) << 16 | byte(g + m) << 8 | byte(b + m);
}

uint32_t filterHsb(uint32_t argb, int hueMode, int hue, int saturation, int brightness) {
  Hsv c = toHsv(argb);
  // fmod keeps the sign, so a hue of -90 added to 30 gives -60, which the step below turns into
  // 300.
  double shift = std::fmod(static_cast<double>(hue), 360.0);
  c.h = hueMode == 1 ? shift : c.h + shift;
  c.h = std::fmod(c.h, 360.0);
  if (c.h < 0) c.h += 360;
  // The factor 1 + p/255 gives 0 (grey) at -255; at 255 it doubles the saturation, clamped to 1.
  c.s = std::clamp(c.s * (1 + std::clamp(saturation, -255, 255) / 255.0), 0.0, 1.0);
  double bright = std::clamp(brightness, -255, 255) / 255.0;
  if (bright < 0) c.v *= 1 + bright;
  uint32_t out = fromHsv(c, argb >> 24);
  if (bright <= 0) return out;
  // Brightening fades towards white, which also washes the colour out.
  uint32_t white = out & 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    double ch = (out >> shift) & 0xFF;
    // ch 100 at bright 0.5 gives 177.5, which rounds to 178; bright 1 gives 255.
    white |= static_cast<uint32_t>(std::lround(ch + (255 - ch) * bright)) << shift;
  }
  return white;
}

}  // namespace

int graphFilterBlt(int source, int target, int type, int p1, int p2, int p3, int p4) {
  detail::GraphView src, dst;
  if (!detail::findGraph(source, src)) return detail::fail(-1, "filter: unknown graph " + std::to_string(source));
  if (!detail::findGraph(target, dst)) return detail::fail(-1, "filter: unknown graph " + std::to_string(target));
  if (type != kFilterHsb) return detail::fail(-1, "filter: unknown filter type " + std::to_string(type));
  // This comes after the type check, so a bad type fails before the target's shared image is
  // copied.
  if (!detail::writableGraph(target, dst, "filter")) return -1;
  int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  for (int y = 0; y < h; ++y) {
    const uint32_t* in = src.row(y);
    uint32_t* out = dst.row(y);
    for (int x = 0; x < w; ++x) out[x] = filterHsb(in[x], p1, p2, p3, p4);
  }
  return 0;
}

}  // namespace pitvane::platform
