// Wall edges merged from the collision grid: single cells, runs, and the
// runs that reach the map's last row or column (dropped).
#include <gtest/gtest.h>

#include <tuple>

#include "engine/world/map_geometry.h"

namespace pitvane::engine {
namespace {

using V = std::tuple<double, double, double>;  // x, top, bottom
using H = std::tuple<double, double, double>;  // y, left, right

struct WallCase {
  const char* what;
  int width, height;
  std::vector<int> grid;
  std::vector<V> vertical;
  std::vector<H> horizontal;
};

// Tiles are 10 wide and 20 high, so x and y values tell the axes apart.
const WallCase kWallCases[] = {
    {"centre cell of 3 x 3",
     3,
     3,
     {0, 0, 0, 0, 1, 0, 0, 0, 0},
     {{10, 20, 40}, {20, 20, 40}},
     {{20, 10, 20}, {40, 10, 20}}},
    {"two cells side by side share no wall",
     4,
     3,
     {0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0},
     {{10, 20, 40}, {30, 20, 40}},
     {{20, 10, 30}, {40, 10, 30}}},
    {"a column of two merges into one wall",
     3,
     4,
     {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
     {{10, 20, 60}, {20, 20, 60}},
     {{20, 10, 20}, {60, 10, 20}}},
    {"runs reaching the last row and column are dropped", 3, 1, {0, 1, 1}, {}, {}},
    {"a cell in the last row: no vertical walls, both horizontal ones",
     3,
     2,
     {0, 0, 0, 0, 1, 0},
     {},
     {{20, 10, 20}, {40, 10, 20}}},
    {"a cell in the first column keeps its left edge",
     2,
     3,
     {0, 0, 1, 0, 0, 0},
     {{0, 20, 40}, {10, 20, 40}},
     {{20, 0, 10}, {40, 0, 10}}},
    {"cells past the end of short data are empty",
     3,
     3,
     {0, 0, 0, 0, 1},
     {{10, 20, 40}, {20, 20, 40}},
     {{20, 10, 20}, {40, 10, 20}}},
    {"an empty grid", 0, 0, {}, {}, {}},
};

TEST(Walls, FromCollisionGrids) {
  for (const WallCase& c : kWallCases) {
    SCOPED_TRACE(c.what);
    MapWalls walls = buildWalls(c.grid, c.width, c.height, 10, 20);
    std::vector<V> vertical;
    for (const auto& w : walls.vertical) vertical.emplace_back(w.x, w.top, w.bottom);
    std::vector<H> horizontal;
    for (const auto& w : walls.horizontal) horizontal.emplace_back(w.y, w.left, w.right);
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_EQ(horizontal, c.horizontal);
  }
}

TEST(Walls, ComeSortedByTheirCoordinate) {
  // Two blocks, the right one higher: found column by column and row by row,
  // and sorted by x and by y.
  std::vector<int> grid = {
      0, 0, 0, 0, 0,  //
      0, 0, 0, 1, 0,  //
      0, 1, 0, 0, 0,  //
      0, 0, 0, 0, 0,
  };
  MapWalls walls = buildWalls(grid, 5, 4, 10, 10);
  std::vector<double> xs, ys;
  for (const auto& w : walls.vertical) xs.push_back(w.x);
  for (const auto& w : walls.horizontal) ys.push_back(w.y);
  EXPECT_EQ(xs, (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(ys, (std::vector<double>{10, 20, 20, 30}));
}

}  // namespace
}  // namespace pitvane::engine
