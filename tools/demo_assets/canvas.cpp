// The canvas primitives. Everything is integer pixels except the shape
// tests, which sample pixel centres.
#include "tools/demo_assets/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/media/encoders.h"

namespace pitvane::demo_assets {

namespace {
// Takes the byte at `shift`: 24 for alpha, 16 for red, 8 for green and 0 for blue.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
// Clamps to 0..255 and then truncates, so 254.9 becomes 254.
int clamp255(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); }
}  // namespace

uint32_t rgb(int r, int g, int b, int a) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// Each colour channel is multiplied and clamped; a channel of 200 at f = 1.2 becomes 240, while
// 240 at 1.2 gives 288 and is clamped to 255.
uint32_t shade(uint32_t c, double f) {
  return rgb(clamp255(channel(c, 16) * f), clamp255(channel(c, 8) * f), clamp255(channel(c, 0) * f), channel(c, 24));
}

uint32_t mix(uint32_t a, uint32_t b, double t) {
  // Alpha is interpolated along with the colours; t = 0 yields `a` and t = 1 yields `b`.
  auto m = [&](int shift) { return clamp255(channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t); };
  return rgb(m(16), m(8), m(0), m(24));
}

// Pixels are stored row by row at index y · width + x, and the default fill of 0 is fully
// transparent.
Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

uint32_t Canvas::at(int x, int y) const {
  // Reading off the canvas returns 0 (transparent), which lets blend and outline treat the space
  // beyond the edges as empty.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

// Porter-Duff "over" in 8-bit channels: enough precision for pixel art.
void Canvas::blend(int x, int y, uint32_t c) {
  int sa = channel(c, 24);
  // An opaque colour replaces the pixel outright and a fully transparent one leaves it unchanged;
  // only partial alpha needs the blend.
  if (sa == 255) return set(x, y, c);
  if (sa == 0) return;
  uint32_t d = at(x, y);
  double a = sa / 255.0, da = channel(d, 24) / 255.0;
  double outA = a + da * (1 - a);
  if (outA <= 0) return;
  // For example, red at alpha 128 over opaque white: a ≈ 0.502, outA = 1, red = 255 and green ≈
  // 255 · 0.498 ≈ 127.
  auto ch = [&](int shift) { return clamp255((channel(c, shift) * a + channel(d, shift) * da * (1 - a)) / outA); };
  set(x, y, rgb(ch(16), ch(8), ch(0), clamp255(outA * 255)));
}

void Canvas::rect(int x, int y, int w, int h, uint32_t c) {
  // A width or height of zero or less draws nothing; each pixel is blended, so translucent colours
  // show what lies beneath.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) blend(i, j, c);
}

void Canvas::ellipse(double cx, double cy, double rx, double ry, uint32_t c) {
  // The loop box is padded by a pixel on each side so truncation cannot miss an edge; a pixel is
  // filled when its centre lies inside the normalised ellipse.
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) blend(x, y, c);
    }
  }
}

void Canvas::triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c) {
  auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  int minX = static_cast<int>(std::floor(std::min({x1, x2, x3})));
  int maxX = static_cast<int>(std::ceil(std::max({x1, x2, x3})));
  int minY = static_cast<int>(std::floor(std::min({y1, y2, y3})));
  int maxY = static_cast<int>(std::ceil(std::max({y1, y2, y3})));
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double e1 = edge(x1, y1, x2, y2, px, py), e2 = edge(x2, y2, x3, y3, px, py), e3 = edge(x3, y3, x1, y1, px, py);
      // Accepting all-non-negative or all-non-positive edge values fills the triangle whatever the
      // winding order of its corners.
      if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0)) blend(x, y, c);
    }
  }
}

// Marks transparent pixels next to opaque ones first, then paints them, so
// the outline never grows from itself.
void Canvas::outline(uint32_t c) {
  std::vector<std::pair<int, int>> edge;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // A pixel counts as opaque at alpha 128 or more, and only its four direct neighbours are
      // checked, not the diagonals.
      if (channel(at(x, y), 24) >= 128) continue;
      bool near = channel(at(x - 1, y), 24) >= 128 || channel(at(x + 1, y), 24) >= 128 ||
                  channel(at(x, y - 1), 24) >= 128 || channel(at(x, y + 1), 24) >= 128;
      if (near) edge.emplace_back(x, y);
    }
  }
  for (auto [x, y] : edge) set(x, y, c);
}

void Canvas::paste(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) blend(x + i, y + j, src.at(i, j));
}

Canvas Canvas::mirrored() const {
  Canvas out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.set(width_ - 1 - x, y, at(x, y));
  return out;
}

Canvas Canvas::scaled(int factor) const {
  Canvas out(width_ * factor, height_ * factor);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.set(x, y, at(x / factor, y / factor));
  return out;
}

void Canvas::savePng(const std::string& path) const {
  // A failed write throws, and main reports the error and exits with status 1.
  if (!media::writePngFile(path, width_, height_, pixels_.data())) throw std::runtime_error("cannot write " + path);
}

// xorshift32: small, fast and the same on every machine.
uint32_t Dice::next() {
  // The same seed always yields the same sequence, so the art and the output bytes are
  // reproducible.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

}  // namespace pitvane::demo_assets
