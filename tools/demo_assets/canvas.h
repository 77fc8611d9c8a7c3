// A small RGBA canvas with the few primitives the demo's procedural pixel
// art is made of. Colours are 0xAARRGGBB; every primitive clips to the
// canvas, so shapes may overhang its edges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pitvane::demo_assets {

uint32_t rgb(int r, int g, int b, int a = 255);
// `c` with each channel scaled by `f` (darker below 1, lighter above), alpha kept.
uint32_t shade(uint32_t c, double f);
// Linear mix of two colours, t in 0..1.
uint32_t mix(uint32_t a, uint32_t b, double t);

class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  uint32_t at(int x, int y) const;
  void set(int x, int y, uint32_t c);
  // Alpha-composites `c` over the pixel.
  void blend(int x, int y, uint32_t c);
  void rect(int x, int y, int w, int h, uint32_t c);
  void ellipse(double cx, double cy, double rx, double ry, uint32_t c);
  // The triangle's interior (pixel centres inside or on its edges).
  void triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c);
  // A one-pixel dark edge around every opaque region (sprite outlines).
  void outline(uint32_t c);
  // Copies `src` with its top-left corner at (x, y), alpha-composited.
  void paste(const Canvas& src, int x, int y);
  // The canvas mirrored left to right.
  Canvas mirrored() const;
  // Each pixel becomes a `factor` × `factor` block.
  Canvas scaled(int factor) const;
  void savePng(const std::string& path) const;

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

// A fixed pseudo-random sequence, so that every run writes the same bytes.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  uint32_t next();
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
  double unit() { return (next() >> 8) / 16777216.0; }

 private:
  uint32_t state_;
};

}  // namespace pitvane::demo_assets
