#include "platform/draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/blend.h"
#include "platform/error.h"
#include "platform/graph_store.h"
#include "platform/screen.h"

namespace pitvane::platform {

namespace {

struct DrawState {
  detail::Blend blend;
  int sampling = 0;
};

DrawState& state() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static DrawState& s = *new DrawState;
  return s;
}

// Bilinear sample at texel-space (u, v) of the graph's rectangle, clamped to
// its edges so that tiles never bleed into their neighbours on the sheet.
// Colours are weighted by alpha so transparent texels do not darken edges.
// Fixed-point weights (1/256 texel) keep it cheap enough for full-screen layers.
uint32_t sampleBilinear(const detail::GraphView& g, double u, double v) {
  double fu = u - 0.5, fv = v - 0.5;
  double flu = std::floor(fu), flv = std::floor(fv);
  int x0 = static_cast<int>(flu), y0 = static_cast<int>(flv);
  uint32_t tx = static_cast<uint32_t>((fu - flu) * 256), ty = static_cast<uint32_t>((fv - flv) * 256);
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

uint32_t sampleNearest(const detail::GraphView& g, double u, double v) {
  // Truncation equals floor here: negative coordinates clamp to 0 anyway.
  int x = std::min(static_cast<int>(std::max(u, 0.0)), g.width - 1);
  int y = std::min(static_cast<int>(std::max(v, 0.0)), g.height - 1);
  return g.row(y)[x];
}

struct Vertex {
  double x, y, u, v;
};

// Fills the pixels whose centres lie inside the triangle. A centre exactly on
// an edge belongs to only one of the two triangles sharing that edge (the one
// whose inner side faces right, or down for a horizontal edge), so additive
// quads do not show their diagonal.
void fillTriangle(Vertex a, Vertex b, Vertex c, const detail::GraphView& g, bool transparent) {
  detail::BackScreen& screen = detail::backScreen();
  auto edge = [](const Vertex& p, const Vertex& q, double x, double y) {
    return (x - p.x) * (q.y - p.y) - (y - p.y) * (q.x - p.x);
  };
  double area = edge(a, b, c.x, c.y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  int minX = std::max(screen.clipX1, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  int maxX = std::min(screen.clipX2 - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  int minY = std::max(screen.clipY1, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  int maxY = std::min(screen.clipY2 - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  if (minX > maxX || minY > maxY) return;

  // Edge e is opposite vertex e: (b,c) for a, (c,a) for b, (a,b) for c.
  const Vertex* from[3] = {&b, &c, &a};
  const Vertex* to[3] = {&c, &a, &b};
  bool inclusive[3];
  double stepX[3];
  for (int e = 0; e < 3; ++e) {
    double nx = to[e]->y - from[e]->y, ny = -(to[e]->x - from[e]->x);  // inward normal
    inclusive[e] = nx > 0 || (nx == 0 && ny > 0);
    stepX[e] = nx;
  }
  // Per row, the inside pixels form one span found from the three edges;
  // texture coordinates then advance by a constant step along it.
  const DrawState& st = state();
  double du = (stepX[0] * a.u + stepX[1] * b.u + stepX[2] * c.u) / area;
  double dv = (stepX[0] * a.v + stepX[1] * b.v + stepX[2] * c.v) / area;
  for (int py = minY; py <= maxY; ++py) {
    double cy = py + 0.5, cx = minX + 0.5;
    double w[3];
    for (int e = 0; e < 3; ++e) w[e] = edge(*from[e], *to[e], cx, cy);
    int first = 0, last = maxX - minX;  // offsets from minX
    for (int e = 0; e < 3 && first <= last; ++e) {
      double n = stepX[e];
      if (n > 0) {
        double k = -w[e] / n;  // the edge crosses at offset k
        first = std::max(first, static_cast<int>(inclusive[e] ? std::ceil(k) : std::floor(k) + 1));
      } else if (n < 0) {
        double k = w[e] / -n;
        last = std::min(last, static_cast<int>(inclusive[e] ? std::floor(k) : std::ceil(k) - 1));
      } else if (!(w[e] > 0 || (w[e] == 0 && inclusive[e]))) {
        first = last + 1;
      }
    }
    if (first > last) continue;
    double la = w[0] / area, lb = w[1] / area, lc = w[2] / area;
    double u = la * a.u + lb * b.u + lc * c.u + du * first;
    double v = la * a.v + lb * b.v + lc * c.v + dv * first;
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(py) * screen.width + minX;
    if (st.sampling == 1) {
      for (int k = first; k <= last; ++k, u += du, v += dv) st.blend.apply(dst[k], sampleBilinear(g, u, v), transparent);
    } else {
      for (int k = first; k <= last; ++k, u += du, v += dv) st.blend.apply(dst[k], sampleNearest(g, u, v), transparent);
    }
  }
}

}  // namespace

int setDrawBlendMode(int mode, int param) {
  static constexpr int kKnown[] = {kBlendNone,   kBlendAlpha,    kBlendAdd,     kBlendSubtract,
                                   kBlendInvert, kBlendMultiply, kBlendAlphaX4, kBlendAddX4};
  DrawState& s = state();
  s.blend.mode = std::find(std::begin(kKnown), std::end(kKnown), mode) != std::end(kKnown) ? mode : kBlendNone;
  s.blend.param = std::clamp(param, 0, 255);
  return 0;
}

int setDrawSampling(int mode) {
  if (mode != 0 && mode != 1) return detail::fail(-1, "sampling mode " + std::to_string(mode) + " is unknown");
  state().sampling = mode;
  return 0;
}

int drawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph, bool transparent,
                  bool turn) {
  detail::GraphView g;
  if (!detail::findGraph(graph, g)) return detail::fail(-1, "draw: unknown graph " + std::to_string(graph));
  detail::BackScreen& screen = detail::backScreen();
  if (screen.pixels.empty()) return detail::fail(-1, "draw: the layer is not initialised");
  // Keep the source rectangle inside the graph, moving the target with it.
  if (srcX < 0) { x -= srcX; width += srcX; srcX = 0; }
  if (srcY < 0) { y -= srcY; height += srcY; srcY = 0; }
  width = std::min(width, g.width - srcX);
  height = std::min(height, g.height - srcY);
  const detail::Blend& blend = state().blend;
  for (int row = 0; row < height; ++row) {
    int ty = y + row;
    if (ty < screen.clipY1 || ty >= screen.clipY2) continue;
    const uint32_t* src = g.row(srcY + row) + srcX;
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(ty) * screen.width;
    int first = std::max(0, screen.clipX1 - x), last = std::min(width, screen.clipX2 - x);
    for (int col = first; col < last; ++col) {
      blend.apply(dst[x + col], src[turn ? width - 1 - col : col], transparent);
    }
  }
  return 0;
}

int drawGraph(int x, int y, int graph, bool transparent) {
  return drawRectGraph(x, y, 0, 0, 1 << 30, 1 << 30, graph, transparent);
}

int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph, bool transparent) {
  detail::GraphView g;
  if (!detail::findGraph(graph, g)) return detail::fail(-1, "draw: unknown graph " + std::to_string(graph));
  if (detail::backScreen().pixels.empty()) return detail::fail(-1, "draw: the layer is not initialised");
  double w = g.width, h = g.height;
  Vertex tl{double(x1), double(y1), 0, 0}, tr{double(x2), double(y2), w, 0};
  Vertex br{double(x3), double(y3), w, h}, bl{double(x4), double(y4), 0, h};
  fillTriangle(tl, tr, br, g, transparent);
  fillTriangle(tl, br, bl, g, transparent);
  return 0;
}

}  // namespace pitvane::platform
