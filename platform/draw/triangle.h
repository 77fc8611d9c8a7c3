// Inside the layer: which pixels of the back screen a textured triangle
// covers, row by row, with the texture position at the first pixel of each
// row and its constant step along the row. Every quad draw walks its two
// triangles through this one function, so all draw paths agree on coverage
// and on the texture positions to the last bit.
#pragma once
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/draw/screen.h"

namespace pitvane::platform::detail {

struct Vertex {
  double x, y, u, v;
};

// One row of a triangle: pixels x = left + first .. left + last (inclusive) of
// row y; (u, v) is the texture position at pixel left + first, advancing by
// (du, dv) per pixel by repeated addition.
struct TriangleRow {
  int y, left, first, last;
  double u, v, du, dv;
};

// Calls onRow for every row with covered pixels inside the draw area. A
// pixel is covered when its centre lies inside the triangle. A centre exactly
// on an edge belongs to only one of the two triangles sharing that edge (the
// one whose inner side faces right, or down for a horizontal edge), so
// additive quads do not show their diagonal.
template <class OnRow>
void forEachTriangleRow(Vertex a, Vertex b, Vertex c, const BackScreen& screen, OnRow&& onRow) {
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
  double du = (stepX[0] * a.u + stepX[1] * b.u + stepX[2] * c.u) / area;
  double dv = (stepX[0] * a.v + stepX[1] * b.v + stepX[2] * c.v) / area;
  for (int py = minY; py <= maxY; ++py) {
    double cy = py + 0.5, cx = minX + 0.5;
    double w[3];
    for (int e = 0; e < 3; ++e) w[e] = edge(*from[e], *to[e], cx, cy);
    int first = 0, last = maxX - minX;  // offsets from minX
    // Crossings far outside the row change nothing; bounding them keeps the
    // conversions to int defined for any corner positions.
    auto crossing = [span = static_cast<double>(last)](double k) { return std::clamp(k, -2.0, span + 2.0); };
    for (int e = 0; e < 3 && first <= last; ++e) {
      double n = stepX[e];
      if (n > 0) {
        double k = crossing(-w[e] / n);  // the edge crosses at offset k
        first = std::max(first, static_cast<int>(inclusive[e] ? std::ceil(k) : std::floor(k) + 1));
      } else if (n < 0) {
        double k = crossing(w[e] / -n);
        last = std::min(last, static_cast<int>(inclusive[e] ? std::floor(k) : std::ceil(k) - 1));
      } else if (!(w[e] > 0 || (w[e] == 0 && inclusive[e]))) {
        first = last + 1;
      }
    }
    if (first > last) continue;
    // One quotient of the weighted sum, not a sum of quotients: with
    // whole-pixel corners the sum is exact, so a position that falls on a
    // texel centre is computed exactly there (bilinear sampling then reads
    // that texel alone) on every row of both triangles.
    double u = (w[0] * a.u + w[1] * b.u + w[2] * c.u) / area + du * first;
    double v = (w[0] * a.v + w[1] * b.v + w[2] * c.v) / area + dv * first;
    onRow(TriangleRow{py, minX, first, last, u, v, du, dv});
  }
}

}  // namespace pitvane::platform::detail
