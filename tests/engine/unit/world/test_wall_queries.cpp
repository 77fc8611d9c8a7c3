// The wall queries of actor movement: strict edges, scan direction, walls
// over slopes, and slopes ignored moving up. The indexed scans must answer
// exactly as a plain scan of the whole sorted list does.
#include <gtest/gtest.h>

#include <random>

#include "engine/geometry.h"
#include "engine/world/map_geometry.h"

namespace pitvane::engine {
namespace {

// Boxes are left, bottom, right, top.
struct Box {
  double left, bottom, right, top;
};

const std::vector<VerticalWall> kVertical = {{32, 64, 0}, {64, 64, 32}, {64, 128, 96}, {96, 64, 0}};
const std::vector<HorizontalWall> kHorizontal = {{0, 64, 32}, {32, 96, 64}, {64, 96, 96}};

struct XCase {
  const char* what;
  Box box;
  bool leftward;
  std::optional<double> expected;
};

const XCase kXCases[] = {
    {"moving right meets the leftmost wall", {20, 40, 100, 10}, false, 32},
    {"moving left meets the rightmost wall", {20, 40, 100, 10}, true, 96},
    {"a wall on the box's left edge is not found", {32, 40, 50, 10}, false, std::nullopt},
    {"a wall on the box's right edge is not found", {10, 40, 32, 10}, true, std::nullopt},
    {"walls above the box are skipped", {50, 90, 70, 70}, false, std::nullopt},
    {"a wall only touching the box's bottom is skipped", {50, 96, 70, 80}, false, std::nullopt},
    {"a wall overlapping the box vertically counts", {50, 100, 70, 80}, false, 64},
    {"a wall only touching the box's top is skipped", {50, 140, 70, 128}, true, std::nullopt},
    {"nothing between the walls", {33, 60, 63, 40}, false, std::nullopt},
};

TEST(WallQueries, FindWallX) {
  for (const XCase& c : kXCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findWallX(kVertical, c.box.left, c.box.bottom, c.box.right, c.box.top, c.leftward), c.expected);
  }
}

struct YCase {
  const char* what;
  std::vector<Slope> slopes;
  Box box;
  double x;
  bool upward;
  std::optional<double> expected;
};

// A ramp from (100, 100) up to (200, 50), gradient -0.5, beyond the walls;
// a flat shelf crossing it; a ledge above the first floor wall.
const Slope kRamp = makeSlope(100, 100, 200, 50);
const Slope kShelf = makeSlope(150, 70, 250, 70);
const Slope kLedge = makeSlope(0, 25, 100, 25);

const YCase kYCases[] = {
    {"moving down meets the topmost floor", {}, {10, 70, 50, 20}, 0, false, 32},
    {"moving up meets the bottommost ceiling", {}, {40, 100, 70, 20}, 0, true, 96},
    {"a wall on the box's top edge is not found", {}, {10, 40, 20, 32}, 0, false, std::nullopt},
    {"a wall on the box's bottom edge is not found", {}, {10, 32, 20, 0}, 0, false, std::nullopt},
    {"walls beside the box are skipped", {}, {100, 100, 120, 0}, 0, false, std::nullopt},
    {"a slope in the box gives its height at x", {kRamp}, {160, 80, 180, 60}, 170, false, 65},
    {"a floor wall wins over a nearer slope", {kLedge}, {10, 50, 20, 20}, 15, false, 32},
    {"slopes are ignored moving up", {kRamp}, {160, 80, 180, 60}, 170, true, std::nullopt},
    {"the first slope in file order wins", {kShelf, kRamp}, {160, 80, 180, 60}, 170, false, 70},
    {"a slope outside the box is not met", {kRamp}, {0, 20, 10, 0}, 5, false, std::nullopt},
};

TEST(WallQueries, FindWallY) {
  for (const YCase& c : kYCases) {
    SCOPED_TRACE(c.what);
    auto found = findWallY(kHorizontal, c.slopes, c.box.left, c.box.bottom, c.box.right, c.box.top, c.x, c.upward);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) EXPECT_NEAR(*found, *c.expected, 1e-9);
  }
}

// The plain rule: the first wall of the sorted list, in scan direction,
// strictly inside the box and overlapping it.
std::optional<double> plainWallX(const std::vector<VerticalWall>& walls, const Box& b, bool leftward) {
  for (size_t i = 0; i < walls.size(); ++i) {
    const VerticalWall& w = walls[leftward ? walls.size() - 1 - i : i];
    if (b.left < w.x && w.x < b.right && w.top < b.bottom && w.bottom > b.top) return w.x;
  }
  return std::nullopt;
}

std::optional<double> plainWallY(const std::vector<HorizontalWall>& walls, const Box& b, bool upward) {
  for (size_t i = 0; i < walls.size(); ++i) {
    const HorizontalWall& w = walls[upward ? walls.size() - 1 - i : i];
    if (w.left < b.right && w.right > b.left && b.top < w.y && w.y < b.bottom) return w.y;
  }
  return std::nullopt;
}

TEST(WallQueries, IndexedScansAnswerAsPlainScans) {
  // A grid of random solid cells on whole-tile coordinates, so that many
  // walls share a coordinate and boxes often sit exactly on walls.
  std::mt19937 random(7);
  std::vector<int> grid(40 * 30);
  for (int& cell : grid) cell = random() % 3 == 0;
  MapWalls walls = buildWalls(grid, 40, 30, 16, 16);
  std::uniform_int_distribution<int> coordinate(-2, 40 * 16 + 2);
  std::uniform_int_distribution<int> extent(0, 40);
  for (int i = 0; i < 20000; ++i) {
    double left = coordinate(random), top = coordinate(random);
    Box b{left, top + extent(random), left + extent(random), top};
    if (i % 2) b = {b.left + 0.5, b.bottom - 0.5, b.right + 0.25, b.top + 0.25};
    bool backward = i % 3 == 0;
    ASSERT_EQ(findWallX(walls.vertical, b.left, b.bottom, b.right, b.top, backward),
              plainWallX(walls.vertical, b, backward));
    ASSERT_EQ(findWallY(walls.horizontal, {}, b.left, b.bottom, b.right, b.top, 0, backward),
              plainWallY(walls.horizontal, b, backward));
  }
}

}  // namespace
}  // namespace pitvane::engine
