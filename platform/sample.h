// Inside the layer: reading a graph at a texel-space position (u, v), where
// texel (x, y) covers [x, x + 1) x [y, y + 1). Both samplers clamp to the
// graph's rectangle, so tiles never bleed into their neighbours on a sheet.
// Positions are clamped in floating point before any conversion, so a wild
// position from a degenerate quad still reads an edge texel.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/graph_store.h"

namespace pitvane::platform::detail {

// A graph's pixels as the samplers read them: row pointers without the
// graph table's shared ownership in the way.
struct Texels {
  const uint32_t* base;
  size_t stride;
  int width, height;

  explicit Texels(const GraphView& g)
      : base(g.row(0)), stride(static_cast<size_t>(g.image->width)), width(g.width), height(g.height) {}
  const uint32_t* row(int y) const { return base + static_cast<size_t>(y) * stride; }
};

// floor() for values already clamped to int range, without the library call.
inline int floorToInt(double x) {
  int i = static_cast<int>(x);
  return i > x ? i - 1 : i;
}

inline uint32_t sampleNearest(const Texels& g, double u, double v) {
  // Truncation equals floor here: negative coordinates clamp to 0 anyway.
  int x = static_cast<int>(std::min(std::max(u, 0.0), g.width - 1.0));
  int y = static_cast<int>(std::min(std::max(v, 0.0), g.height - 1.0));
  return g.row(y)[x];
}

// Colours are weighted by alpha so transparent texels do not darken edges.
// Fixed-point weights (1/256 texel) keep it cheap enough for full-screen
// layers. A position beyond the first or last texel centre reads the edge
// texel whatever its fraction, so clamping it to one texel outside changes
// nothing.
// The first texel index along one axis of a bilinear sample at texel-space
// position p and the second texel's weight in 1/256.
inline void bilinearAxis(double p, int size, int& first, uint32_t& weight) {
  double f = std::clamp(p - 0.5, -1.0, static_cast<double>(size));
  first = floorToInt(f);
  weight = static_cast<uint32_t>((f - first) * 256);
}

inline uint32_t sampleBilinear(const Texels& g, double u, double v) {
  int x0, y0;
  uint32_t tx, ty;
  bilinearAxis(u, g.width, x0, tx);
  bilinearAxis(v, g.height, y0, ty);
  int xa = std::clamp(x0, 0, g.width - 1), xb = std::clamp(x0 + 1, 0, g.width - 1);
  int ya = std::clamp(y0, 0, g.height - 1), yb = std::clamp(y0 + 1, 0, g.height - 1);
  const uint32_t t[4] = {g.row(ya)[xa], g.row(ya)[xb], g.row(yb)[xa], g.row(yb)[xb]};
  const uint32_t w[4] = {(256 - tx) * (256 - ty), tx * (256 - ty), (256 - tx) * ty, tx * ty};  // sum 65536
  if ((t[0] & t[1] & t[2] & t[3]) >> 24 == 0xFF) {  // all opaque: a plain weighted mean
    uint32_t out = 0xFF000000;
    for (int sh = 0; sh < 24; sh += 8) {
      uint32_t sum = 0;
      for (int i = 0; i < 4; ++i) sum += w[i] * ((t[i] >> sh) & 0xFF);
      out |= ((sum + 32768) >> 16) << sh;
    }
    return out;
  }
  uint64_t alpha = 0;
  uint64_t weighted[4];
  for (int i = 0; i < 4; ++i) {
    weighted[i] = static_cast<uint64_t>(w[i]) * (t[i] >> 24);
    alpha += weighted[i];
  }
  if (alpha == 0) return 0;
  uint32_t out = static_cast<uint32_t>((alpha + 32768) >> 16) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    uint64_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += weighted[i] * ((t[i] >> sh) & 0xFF);
    out |= static_cast<uint32_t>((sum + alpha / 2) / alpha) << sh;
  }
  return out;
}

}  // namespace pitvane::platform::detail
