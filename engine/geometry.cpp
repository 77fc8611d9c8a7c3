// The sine table and the rectangle tests.
#include "engine/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pitvane::engine {

namespace {

struct SineEntry {
  double value;
  double step;  // change per 1/65536 of a table interval
};

using SinTable = std::array<SineEntry, 256>;

// Built once, on the first lookup by any user.
SinTable buildSinTable() {
  SinTable table;
  for (int k = 0; k < 256; ++k) {
    double value = std::sin(2.0 * M_PI * k / 256.0);
    double next = std::sin(2.0 * M_PI * ((k + 1) % 256) / 256.0);
    table[k] = {value, (next - value) / 65536.0};
  }
  return table;
}

const SinTable& sinTable() {
  static const SinTable table = buildSinTable();
  return table;
}

bool insideHalfOpen(double x, double y, double left, double top, double right, double bottom) {
  return left <= x && x < right && top <= y && y < bottom;
}

// Whether the end vector (dx, dy) reaches across the diagonal from corner
// (ax, ay) to corner (bx, by), all relative to the segment's start: its
// coefficients over the two corner vectors are both non-negative and sum to
// at least 1.
bool crossesDiagonal(double dx, double dy, double ax, double ay, double bx, double by) {
  double den = ax * by - ay * bx;
  if (den == 0) return false;
  double u = (by * dx - bx * dy) / den;
  double v = (ax * dy - ay * dx) / den;
  return u >= 0 && v >= 0 && u + v >= 1;
}

}  // namespace

// The fraction of a turn keeps its sign, and the 24-bit wrap of a negative
// fraction lands in the upper part of the turn.
void fastSinCos(double angle, double& sine, double& cosine) {
  const SinTable& table = sinTable();
  double turns = angle / 6.283185307179586;
  double fraction = turns - std::trunc(turns);
  auto n = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(fraction * 16777216.0))) & 0xFFFFFFu;
  uint32_t i = n >> 16, r = n & 0xFFFF;
  uint32_t j = (i + 64) & 255;
  sine = table[i].value + r * table[i].step;
  cosine = table[j].value + r * table[j].step;
}

std::optional<Point> rectOverlapCentre(double left1, double bottom1, double right1, double top1, double left2,
                                       double bottom2, double right2, double top2) {
  if (!(left1 < right2 && right1 > left2 && bottom1 > top2 && top1 < bottom2)) return std::nullopt;
  return Point{(std::max(left1, left2) + std::min(right1, right2)) / 2,
               (std::min(bottom1, bottom2) + std::max(top1, top2)) / 2};
}

bool segmentHitsRect(double x1, double y1, double x2, double y2, double left, double top, double right, double bottom) {
  if (insideHalfOpen(x1, y1, left, top, right, bottom) || insideHalfOpen(x2, y2, left, top, right, bottom)) return true;
  double dx = x2 - x1, dy = y2 - y1;
  double l = left - x1, r = right - x1, t = top - y1, b = bottom - y1;
  return crossesDiagonal(dx, dy, l, b, r, t) || crossesDiagonal(dx, dy, l, t, r, b);
}

}  // namespace pitvane::engine
