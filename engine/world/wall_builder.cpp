// Merging solid cells into wall edges. Each column (for vertical walls) and
// each row (for horizontal walls) is walked once with two open runs, one per
// side; a run grows while its side is exposed and is stored when a cell
// interrupts it. A run still open when its column or row ends is dropped, so
// an edge run reaching the map's last row or column yields no wall: maps
// are drawn with a closed border, and games rely on exactly these walls.
#include <algorithm>
#include <cmath>

#include "engine/world/map_geometry.h"

namespace pitvane::engine {

namespace {

// An edge run along one side: where it starts and how far it reaches.
struct Run {
  double start = 0, end = 0;
};

// Solid cells are non-zero values; the grid may be shorter than the map.
class Grid {
 public:
  Grid(const std::vector<int>& cells, int width, int height) : cells_(cells), width_(width), height_(height) {}
  bool solid(int c, int r) const {
    size_t index = size_t(c) + size_t(width_) * size_t(r);
    return index < cells_.size() && cells_[index] != 0;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  const std::vector<int>& cells_;
  int width_, height_;
};

// One step of a run: an exposed solid side extends it by `step`; anything
// else stores it (when it has length) and restarts it past this cell.
template <class Store>
void advance(Run& run, bool exposed, double step, double next, Store store) {
  if (exposed) {
    run.end += step;
    return;
  }
  if (run.start != run.end) store(run);
  run.start = run.end = next;
}

void buildVertical(const Grid& g, int tw, int th, std::vector<VerticalWall>& out) {
  for (int c = 0; c < g.width(); ++c) {
    double xl = double(c) * tw, xr = xl + tw;
    Run left, right;
    for (int r = 0; r < g.height(); ++r) {
      bool solid = g.solid(c, r);
      double next = double(r + 1) * th;
      advance(left, solid && (c == 0 || !g.solid(c - 1, r)), th, next, [&](const Run& run) {
        out.push_back({xl, run.end, run.start});
      });
      advance(right, solid && (c == g.width() - 1 || !g.solid(c + 1, r)), th, next, [&](const Run& run) {
        out.push_back({xr, run.end, run.start});
      });
    }
  }
}

void buildHorizontal(const Grid& g, int tw, int th, std::vector<HorizontalWall>& out) {
  for (int r = 0; r < g.height(); ++r) {
    double yt = double(r) * th, yb = yt + th;
    Run top, bottom;
    for (int c = 0; c < g.width(); ++c) {
      bool solid = g.solid(c, r);
      double next = double(c + 1) * tw;
      advance(top, solid && (r == 0 || !g.solid(c, r - 1)), tw, next, [&](const Run& run) {
        out.push_back({run.start, run.end, yt});
      });
      advance(bottom, solid && (r == g.height() - 1 || !g.solid(c, r + 1)), tw, next, [&](const Run& run) {
        out.push_back({run.start, run.end, yb});
      });
    }
  }
}

}  // namespace

// The angle and gradient are kept with the segment so that the per-frame
// query needs no trigonometry.
Slope makeSlope(double x1, double y1, double x2, double y2) {
  double angle = std::atan2(y2 - y1, x2 - x1);
  return {x1, y1, x2, y2, angle, std::tan(angle)};
}

// Sorted with a stable sort so that walls at the same coordinate keep the
// order in which the walk found them.
MapWalls buildWalls(const std::vector<int>& grid, int width, int height, int tileWidth, int tileHeight) {
  MapWalls walls;
  Grid g(grid, std::max(width, 0), std::max(height, 0));
  buildVertical(g, tileWidth, tileHeight, walls.vertical);
  buildHorizontal(g, tileWidth, tileHeight, walls.horizontal);
  std::stable_sort(walls.vertical.begin(), walls.vertical.end(),
                   [](const VerticalWall& a, const VerticalWall& b) { return a.x < b.x; });
  std::stable_sort(walls.horizontal.begin(), walls.horizontal.end(),
                   [](const HorizontalWall& a, const HorizontalWall& b) { return a.y < b.y; });
  return walls;
}

}  // namespace pitvane::engine
