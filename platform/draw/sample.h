// Inside the layer: reading a graph at a texel-space position (u, v), where
// texel (x, y) covers [x, x + 1) x [y, y + 1). Both samplers clamp to the
// graph's rectangle, so tiles never bleed into their neighbours on a sheet.
// Positions are clamped in floating point before any conversion, so a wild
// position from a degenerate quad still reads an edge texel.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/draw/graph_store.h"

namespace pitvane::platform::detail {

// A graph's pixels as the samplers read them: row pointers without the
// graph table's shared ownership in the way.
struct Texels {
  const uint32_t* base;
  size_t stride;
  int width, height;

  explicit Texels(const GraphView& g)
      : base(g.row(0)), stride(static_cast<size_t>(g.image().width)), width(g.width), height(g.height) {}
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

// The blue and red channels of c, or with shift 8 the green and alpha
// channels, spread into the two 32-bit halves of a word, so one multiply
// weights two channels: no sum below can carry from one half into the other.
inline uint64_t channelPair(uint32_t c, int shift) {
  return static_cast<uint64_t>(c >> (16 + shift) & 0xFF) << 32 | (c >> shift & 0xFF);
}

// Rounded weighted means of the four texels' channel pairs (weights sum to
// 65536), put back in place.
[[gnu::always_inline]] inline uint32_t opaqueMean(const uint32_t (&t)[4], const uint32_t (&w)[4]) {
  uint64_t blueRed = channelPair(t[0], 0) * w[0] + channelPair(t[1], 0) * w[1] + channelPair(t[2], 0) * w[2] +
                     channelPair(t[3], 0) * w[3] + 0x0000800000008000u;
  uint32_t green =
      (t[0] >> 8 & 0xFF) * w[0] + (t[1] >> 8 & 0xFF) * w[1] + (t[2] >> 8 & 0xFF) * w[2] + (t[3] >> 8 & 0xFF) * w[3];
  return 0xFF000000u | static_cast<uint32_t>(blueRed >> 48 & 0xFF) << 16 |
         static_cast<uint32_t>((green + 32768) >> 16) << 8 | static_cast<uint32_t>(blueRed >> 16 & 0xFF);
}

// Alpha-weighted means: each texel counts by weight times alpha. The
// quotients are taken in double precision, exact here: numerator below 2^33,
// divisor below 2^24, so a quotient short of a whole number stays at least
// 2^-24 short, far more than its rounding error.
[[gnu::always_inline]] inline uint32_t translucentMean(const uint32_t (&t)[4], const uint32_t (&w)[4]) {
  uint64_t alpha = 0, blueRed = 0, green = 0;
  // Spelled out rather than looped so that a weight known to be 0 where
  // this is inlined takes its texel out of the sums entirely.
  auto add = [&](int i) __attribute__((always_inline)) {
    uint64_t weight = static_cast<uint64_t>(w[i]) * (t[i] >> 24);
    alpha += weight;
    blueRed += channelPair(t[i], 0) * weight;
    green += (t[i] >> 8 & 0xFF) * weight;
  };
  add(0), add(1), add(2), add(3);
  if (alpha == 0) return 0;
  double divisor = static_cast<double>(alpha), half = static_cast<double>(alpha / 2);
  auto mean = [&](uint64_t sum) { return static_cast<uint32_t>((static_cast<double>(sum) + half) / divisor); };
  return static_cast<uint32_t>((alpha + 32768) >> 16) << 24 | mean(blueRed >> 32) << 16 | mean(green) << 8 |
         mean(blueRed & 0xFFFFFFFF);
}

// The bilinear mean of the upper-left, upper-right, lower-left and
// lower-right texels given the right and lower texels' weights in 1/256.
[[gnu::always_inline]] inline uint32_t bilinearMean(const uint32_t (&t)[4], uint32_t tx, uint32_t ty) {
  const uint32_t w[4] = {(256 - tx) * (256 - ty), tx * (256 - ty), (256 - tx) * ty, tx * ty};  // sum 65536
  if ((t[0] & t[1] & t[2] & t[3]) >> 24 == 0xFF) return opaqueMean(t, w);
  return translucentMean(t, w);
}

// Inlined into the row loops: a call per pixel would cost more than the sample.
[[gnu::always_inline]] inline uint32_t sampleBilinear(const Texels& g, double u, double v) {
  int x0, y0;
  uint32_t tx, ty;
  bilinearAxis(u, g.width, x0, tx);
  bilinearAxis(v, g.height, y0, ty);
  int xa = std::clamp(x0, 0, g.width - 1), xb = std::clamp(x0 + 1, 0, g.width - 1);
  int ya = std::clamp(y0, 0, g.height - 1), yb = std::clamp(y0 + 1, 0, g.height - 1);
  const uint32_t t[4] = {g.row(ya)[xa], g.row(ya)[xb], g.row(yb)[xa], g.row(yb)[xb]};
  return bilinearMean(t, tx, ty);
}

}  // namespace pitvane::platform::detail
