// The camera's view and layer matrices: where world points land on screen.
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>

#include "engine/camera.h"

using pitvane::engine::CCamera;

namespace {

struct ScreenPoint {
  double x, y;
};

// Treats m as a 3x3 homogeneous affine matrix: the third row is ignored and (x, y, 1) is
// multiplied by the first two rows.
ScreenPoint apply(const CCamera::Matrix& m, double x, double y) {
  return {m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

// CCamera::instance() is shared by every test, so SetUp puts back position 0, proportion 1 and
// screen 0 x 0 each time.
class CameraTest : public testing::Test {
 protected:
  // The camera is one static: every test starts from its initial state.
  void SetUp() override {
    camera.setPos(0, 0);
    camera.setProportion(1);
    camera.setScreenSize(0, 0);
  }
  CCamera& camera = CCamera::instance();
};

TEST_F(CameraTest, ScreenSizeGivesTheCentreTruncatingTowardZero) {
  // Integer halving truncates toward zero: 801 / 2 = 400, and -3 / 2 = -1.
  camera.setScreenSize(801, 601);
  EXPECT_EQ(camera.centerX, 400);
  EXPECT_EQ(camera.centerY, 300);
  camera.setScreenSize(-3, -3);
  EXPECT_EQ(camera.centerX, -1);
  EXPECT_EQ(camera.centerY, -1);
}

TEST_F(CameraTest, ViewMapsWorldPointsThroughPositionZoomAndCentre) {
  camera.updateView();
  ScreenPoint origin = apply(camera.view, 0, 0);  // no screen size yet: the top-left corner
  EXPECT_DOUBLE_EQ(origin.x, 0);
  EXPECT_DOUBLE_EQ(origin.y, 0);

  camera.setScreenSize(800, 600);
  camera.setPos(100, 50);
  camera.setProportion(2);
  camera.updateView();
  // The expected values fit (x - posX) * proportion + centreX: (110 - 100) * 2 + 400 = 420, and
  // (50 - 50) * 2 + 300 = 300.
  ScreenPoint p = apply(camera.view, 110, 50);
  EXPECT_DOUBLE_EQ(p.x, 420);
  EXPECT_DOUBLE_EQ(p.y, 300);

  // A proportion of 0 sends every world point to the screen centre.
  camera.setProportion(0);
  camera.updateView();
  ScreenPoint q = apply(camera.view, -1234, 987);
  EXPECT_DOUBLE_EQ(q.x, 400);
  EXPECT_DOUBLE_EQ(q.y, 300);
}

TEST_F(CameraTest, LayerMatricesFollowTheScrollFactor) {
  camera.setScreenSize(800, 600);
  camera.setPos(200, 0);
  camera.updateView();
  // The view alone would send (0, 0) to (200, 300). At a factor of 0.5 that offset is halved to
  // (100, 150).
  ScreenPoint half = apply(camera.layerMatrix(0.5), 0, 0);
  EXPECT_DOUBLE_EQ(half.x, 100);
  EXPECT_DOUBLE_EQ(half.y, 150);
  // Factor 0 yields the identity, so a fixed layer is drawn at its own coordinates.
  ScreenPoint fixed = apply(camera.layerMatrix(0), 37, 41);
  EXPECT_DOUBLE_EQ(fixed.x, 37);
  EXPECT_DOUBLE_EQ(fixed.y, 41);

  camera.setProportion(3);
  camera.updateView();
  CCamera::Matrix full = camera.layerMatrix(1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(full(r, c), camera.view(r, c));
  EXPECT_DOUBLE_EQ(camera.scrolledScale(0.5)(0, 0), 2);  // (3 - 1) * 0.5 + 1
}

}  // namespace
