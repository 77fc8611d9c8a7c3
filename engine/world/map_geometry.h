// The collision geometry of a map: wall edges merged from the solid cells of
// the collision grid, and slope segments from the collision polylines.
// World pixels, x to the right, y downward. Vertical walls are kept sorted by
// x and horizontal walls by y, so that the first match of a scan in sorted
// order is the nearest wall; the queries rely on that order.
#pragma once
#include <optional>
#include <vector>

namespace pitvane::engine {

// An edge at x from y = top down to y = bottom (top < bottom).
struct VerticalWall {
  double x, bottom, top;
};

// An edge at y from x = left to x = right.
struct HorizontalWall {
  double left, right, y;
};

// A segment with its angle (radians) and gradient (dy / dx).
struct Slope {
  double x1, y1, x2, y2, angle, gradient;
};

Slope makeSlope(double x1, double y1, double x2, double y2);

struct MapWalls {
  std::vector<VerticalWall> vertical;      // ascending x
  std::vector<HorizontalWall> horizontal;  // ascending y
};

// Walls of a grid of `width` × `height` cells (row-major; a cell is solid when
// its value is not 0; cells past the end of `grid` are empty). Both lists come
// back sorted.
MapWalls buildWalls(const std::vector<int>& grid, int width, int height, int tileWidth, int tileHeight);

// The x of the vertical wall that a box (left, bottom, right, top) moving
// sideways meets first: strictly inside the box horizontally and overlapping
// it vertically; the leftmost when moving right, the rightmost when moving
// left.
std::optional<double> findWallX(const std::vector<VerticalWall>& walls, double left, double bottom, double right,
                                double top, bool leftward);

// The y of the horizontal wall strictly inside the box vertically and
// overlapping it horizontally: the topmost when moving down, the bottommost
// when moving up. Moving down with no such wall, the first slope (in file
// order) touching the box gives its y at `x`. Slopes never stop upward moves.
std::optional<double> findWallY(const std::vector<HorizontalWall>& walls, const std::vector<Slope>& slopes, double left,
                                double bottom, double right, double top, double x, bool upward);

}  // namespace pitvane::engine
