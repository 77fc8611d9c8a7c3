// What the running engine draws maps through: the camera's view and layer
// matrices of this frame and the logical screen size.
#include "engine/camera.h"
#include "engine/screen_size.h"
#include "engine/world/map.h"

namespace pitvane::engine {

namespace {

// The camera's matrices are 3 x 3 with a last row of 0 0 1; before the
// first frame the view has no rows yet, and the identity stands in.
Affine affineOf(const CCamera::Matrix& m) {
  if (m.size1() < 2 || m.size2() < 3) return {{{1, 0, 0}, {0, 1, 0}}};
  return {{{m(0, 0), m(0, 1), m(0, 2)}, {m(1, 0), m(1, 1), m(1, 2)}}};
}

}  // namespace

MapView cameraMapView() {
  const CCamera& camera = CCamera::instance();
  auto& screen = screenSize();
  return {affineOf(camera.view), [&camera](double scroll) { return affineOf(camera.layerMatrix(scroll)); }, screen[0],
          screen[1]};
}

}  // namespace pitvane::engine
