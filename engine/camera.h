// CCamera: turns world coordinates into screen pixels. A world point (wx, wy)
// is drawn at (centerX + proportion * (wx - x), centerY + proportion * (wy - y)).
// The frame loop rebuilds the view matrix once per frame (updateView); actors
// and map tile layers draw through `view`, map image layers through a layer
// matrix for their scroll factor. Points are column vectors (x, y, 1).
#pragma once
#include <cstdint>
#include <vector>

#include <boost/numeric/ublas/matrix.hpp>

#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CCamera {
 public:
  // Dense, row-major, over std::vector: uBLAS's default storage calls
  // allocator members that C++20 removed.
  using Matrix = boost::numeric::ublas::matrix<double, boost::numeric::ublas::row_major, std::vector<double>>;

  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // camera_binding.cpp
  static CCamera& instance();

  // translation gets (centerX - p x, centerY - p y), scale gets p on its
  // diagonal, and view = translation x scale.
  void updateView();
  // Copies of translation and scale for a map layer's scroll factor s.
  Matrix scrolledTranslation(double s) const;
  Matrix scrolledScale(double s) const;
  // scrolledTranslation(s) x scrolledScale(s): the view for s = 1, the
  // identity for s = 0.
  Matrix layerMatrix(double s) const;

  void setScreenSize(int32_t width, int32_t height);
  void setPos(double newX, double newY);
  void setProportion(double p) { proportion = p; }

  double x = 0.0;
  double y = 0.0;
  double proportion = 1.0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  Matrix view;  // empty until the first frame
  Matrix translation;
  Matrix scale;

 private:
  CCamera();
};

}  // namespace pitvane::engine
