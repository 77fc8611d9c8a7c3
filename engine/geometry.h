// Geometry shared by actors, hit tests and maps. Rectangles are given as
// left, bottom, right, top (y grows downward, so top < bottom).
#pragma once
#include <optional>

namespace pitvane::engine {

// Sine and cosine of an angle in radians from a 256-entry table with linear
// interpolation, at a resolution of 2^-24 of a turn; any angle is taken
// modulo one turn. The table fills itself on first use.
void fastSinCos(double angle, double& sine, double& cosine);

struct Point {
  double x;
  double y;
};

// The centre of the intersection of two rectangles, or nothing when they do
// not overlap (sharing an edge is not overlapping).
std::optional<Point> rectOverlapCentre(double left1, double bottom1, double right1, double top1, double left2,
                                       double bottom2, double right2, double top2);

// Whether the segment (x1, y1)-(x2, y2) touches the rectangle. An end point
// counts when it lies in the half-open rectangle left <= x < right,
// top <= y < bottom; otherwise the segment must reach across one of the
// rectangle's diagonals.
bool segmentHitsRect(double x1, double y1, double x2, double y2, double left, double top, double right, double bottom);

}  // namespace pitvane::engine
