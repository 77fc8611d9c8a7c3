// Drawing an actor, and the image it draws. The draw is the simple clipped
// draw, or its image as a quadrilateral scaled, rotated and placed in the
// world (T * (R * S) per corner) and then through the camera's view, except
// on screen-space layers (-1000 and below). Products are computed in the
// matrices' own order, element sums in ascending index, so corners match the
// matrix library's results exactly.
#include <array>

#include "engine/actor/actor.h"
#include "engine/actor/pixel.h"
#include "engine/camera.h"
#include "engine/geometry.h"
#include "platform/draw/draw.h"
#include "platform/draw/graph.h"

namespace pitvane::engine {

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
      out[i][j] = sum;
    }
  return out;
}

Vec3 transformPoint(const Mat3& m, const Vec3& v) {
  Vec3 out{};
  for (int i = 0; i < 3; ++i) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += m[i][k] * v[k];
    out[i] = sum;
  }
  return out;
}

// The camera's view as built this frame; before the first frame it has no
// rows and acts as the identity.
Mat3 cameraView() {
  const auto& view = CCamera::instance().view;
  if (view.size1() != 3 || view.size2() != 3) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Mat3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = view(i, j);
  return m;
}

}  // namespace

void CActor::draw() const {
  namespace platform = pitvane::platform;
  if (texture == -1) return;
  platform::setDrawBlendMode(blendMode, blendParam);
  if (renderWidth != -1 && renderHeight != -1) {
    platform::drawRectGraph(toPixel(x), toPixel(y), 0, 0, renderWidth, renderHeight, texture, true, false);
    return;
  }
  const double t = preset ? preset->tex_scale : 1.0;
  const Mat3 s{{{t * scaleX, 0, 0}, {0, t * scaleY, 0}, {0, 0, 1}}};
  double sine, cosine;
  fastSinCos(rotation * kRadiansPerDegree, sine, cosine);
  const Mat3 r{{{cosine, -sine, 0}, {sine, cosine, 0}, {0, 0, 1}}};
  const Mat3 translate{{{1, 0, x}, {0, 1, y}, {0, 0, 1}}};
  const Mat3 world = product(translate, product(r, s));
  const bool screenSpace = layer <= -1000;
  const Mat3 view = screenSpace ? Mat3{} : cameraView();
  const double left = double(imgX) - imgOffsetX, right = double(imgX) + imgOffsetX;
  const double top = double(imgY) - imgOffsetY, bottom = double(imgY);
  const Vec3 corners[4] = {{left, top, 1}, {right, top, 1}, {right, bottom, 1}, {left, bottom, 1}};
  int32_t px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    Vec3 p = transformPoint(world, corners[i]);
    if (!screenSpace) p = transformPoint(view, p);
    px[i] = toPixel(p[0]);
    py[i] = toPixel(p[1]);
  }
  // Passing the corners left-right swapped mirrors the image.
  const int order[4] = {turned ? 1 : 0, turned ? 0 : 1, turned ? 3 : 2, turned ? 2 : 3};
  platform::drawQuadGraph(px[order[0]], py[order[0]], px[order[1]], py[order[1]], px[order[2]], py[order[2]],
                          px[order[3]], py[order[3]], texture, true);
}

// An unknown graph has no size: the image then spans nothing.
void CActor::setTexture(int32_t graph, int32_t frames) {
  int width = 0, height = 0;
  if (pitvane::platform::getGraphSize(graph, &width, &height) != 0) width = height = 0;
  wait = frames;
  texture = graph;
  imgX = imgY = 0;
  imgOffsetX = width / 2;
  imgOffsetY = height;
}

}  // namespace pitvane::engine
