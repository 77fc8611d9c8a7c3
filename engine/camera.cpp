// The camera's matrices: the view translation and scale scrolled per layer.
#include "engine/camera.h"

#include <boost/numeric/ublas/matrix_proxy.hpp>

namespace pitvane::engine {

namespace ublas = boost::numeric::ublas;

CCamera& CCamera::instance() {
  static CCamera camera;
  return camera;
}

CCamera::CCamera()
    : view(0, 0), translation(ublas::identity_matrix<double>(3)), scale(ublas::zero_matrix<double>(3, 3)) {
  // Translation starts as the identity; scale keeps 1 in its corner so points stay homogeneous,
  // and updateView fills its diagonal.
  scale(2, 2) = 1.0;
}

void CCamera::updateView() {
  // With centre 320, proportion 2 and x 100 this gives 120, so world x 100 lands on pixel 320.
  translation(0, 2) = centerX - proportion * x;
  translation(1, 2) = centerY - proportion * y;
  scale(0, 0) = scale(1, 1) = proportion;
  view = ublas::prod(translation, scale);
}

CCamera::Matrix CCamera::scrolledTranslation(double s) const {
  Matrix m = translation;
  // Scales the whole offset, centre included, so s = 0 leaves no offset at all.
  m(0, 2) *= s;
  m(1, 2) *= s;
  return m;
}

CCamera::Matrix CCamera::scrolledScale(double s) const {
  Matrix m = scale;
  // Blends from 1 toward proportion: with proportion 2 and s 0.5 this gives 1.5.
  m(0, 0) = m(1, 1) = (proportion - 1.0) * s + 1.0;
  return m;
}

CCamera::Matrix CCamera::layerMatrix(double s) const { return ublas::prod(scrolledTranslation(s), scrolledScale(s)); }

// Integer division truncates toward zero: -3 gives -1.
void CCamera::setScreenSize(int32_t width, int32_t height) {
  centerX = width / 2;
  centerY = height / 2;
}

void CCamera::setPos(double newX, double newY) {
  // The matrices stay unchanged until the next updateView.
  x = newX;
  y = newY;
}

}  // namespace pitvane::engine
