// The table sine, the rectangle overlap centre and the segment test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry.h"

namespace {

using pitvane::engine::fastSinCos;
using pitvane::engine::rectOverlapCentre;
using pitvane::engine::segmentHitsRect;

// Linear interpolation between 256 samples is off by at most about 1e-4.
constexpr double kTableError = 2e-4;

TEST(FastSinCos, FollowsTheLibrarySineAroundTheTurn) {
  // The angles cover every quadrant, negative angles, and 100 radians (many turns), so the wrap
  // into the table range is exercised.
  for (double angle : {0.0, 0.3, M_PI / 2, 1.0, M_PI, 4.0, 3 * M_PI / 2, 6.0, -0.3, -M_PI / 2, -5.5, 100.0}) {
    double s, c;
    fastSinCos(angle, s, c);
    EXPECT_NEAR(s, std::sin(angle), kTableError) << angle;
    EXPECT_NEAR(c, std::cos(angle), kTableError) << angle;
  }
}

TEST(FastSinCos, WholeTurnsApartGiveTheSameResult) {
  double s1, c1, s2, c2;
  fastSinCos(0.7, s1, c1);
  // 6.283185307179586 is 2π, so this angle is three whole turns past 0.7.
  fastSinCos(0.7 + 3 * 6.283185307179586, s2, c2);
  EXPECT_NEAR(s1, s2, 1e-6);
  EXPECT_NEAR(c1, c2, 1e-6);
  double s, c;
  fastSinCos(-M_PI / 2, s, c);
  EXPECT_NEAR(s, -1.0, 1e-6);
  EXPECT_NEAR(c, 0.0, 1e-6);
}

TEST(FastSinCos, SamplePointsAreExact) {
  double s, c;
  fastSinCos(2 * M_PI * 32 / 256, s, c);  // sample 32: 45 degrees
  EXPECT_DOUBLE_EQ(s, std::sin(2 * M_PI * 32 / 256));
  // The expected cosine is written as the sine at sample 96, which is 32 + 64, a quarter turn on.
  // The cosine must match that table value exactly.
  EXPECT_DOUBLE_EQ(c, std::sin(2 * M_PI * 96 / 256));
}

TEST(RectOverlapCentre, SharedEdgesDoNotOverlap) {
  // The arguments are left, top, right, bottom, with top above bottom. The two rectangles only
  // touch at x = 10, and touching edges give no result.
  EXPECT_FALSE(rectOverlapCentre(0, 10, 10, 0, 10, 10, 20, 0));
  EXPECT_FALSE(rectOverlapCentre(0, 10, 10, 0, 0, 20, 10, 10));
  // The overlap is x 5..10 and y 5..10, whose centre is (7.5, 7.5).
  auto centre = rectOverlapCentre(0, 10, 10, 0, 5, 20, 15, 5);
  ASSERT_TRUE(centre);
  EXPECT_DOUBLE_EQ(centre->x, 7.5);
  EXPECT_DOUBLE_EQ(centre->y, 7.5);
  // A rectangle fully inside gives its own centre: x (20 + 30) / 2 = 25, y (10 + 40) / 2 = 25.
  auto inside = rectOverlapCentre(0, 100, 100, 0, 20, 40, 30, 10);
  ASSERT_TRUE(inside);
  EXPECT_DOUBLE_EQ(inside->x, 25);
  EXPECT_DOUBLE_EQ(inside->y, 25);
}

TEST(SegmentHitsRect, Cases) {
  struct Case {
    double x1, y1, x2, y2;
    bool hits;
    const char* what;
  };
  // The rectangle left 10, top 10, right 20, bottom 20.
  const Case cases[] = {
      {15, 15, 100, 100, true, "starts inside"},
      {0, 0, 12, 12, true, "ends inside"},
      {10, 0, 10, 5, false, "outside above the left edge"},
      {10, 10, 0, 0, true, "starts on the top-left corner"},
      {10, 15, 0, 15, true, "starts on the left edge"},
      {15, 10, 15, 0, true, "starts on the top edge"},
      {0, 15, 30, 15, true, "crosses left to right"},
      {15, 0, 15, 30, true, "crosses top to bottom"},
      {0, 0, 30, 30, true, "crosses along the diagonal"},
      {0, 30, 30, 0, true, "crosses along the other diagonal"},
      {0, 0, 5, 5, false, "stops short"},
      {0, 25, 30, 25, false, "passes below"},
      {25, 0, 25, 30, false, "passes to the right"},
  };
  // The same rectangle is used for every case. Unlike the overlap test above, a segment starting
  // on an edge or corner counts as a hit.
  for (const Case& c : cases) EXPECT_EQ(segmentHitsRect(c.x1, c.y1, c.x2, c.y2, 10, 10, 20, 20), c.hits) << c.what;
}

}  // namespace
