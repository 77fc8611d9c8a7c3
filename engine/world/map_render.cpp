// Drawing a range of map layers through the camera. Tile layers are culled
// cell by cell against the screen with the transformed corners, and the
// first visible column found in one row is where every later row (and every
// later layer of the same call) starts: with a camera that does not rotate,
// columns left of it are off screen in every row. Image layers are one quad
// through their parallax matrix. Quad corners are truncated toward zero to
// whole pixels.
#include <cmath>
#include <limits>

#include "engine/kit_port.h"
#include "engine/world/map.h"

namespace pitvane::engine {

namespace {

// Truncation toward zero, kept inside the int range so that a far camera
// or a huge zoom cannot overflow the conversion.
int pixel(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return int(std::trunc(std::clamp(v, lo, hi)));
}

struct Point {
  double x, y;
};

Point apply(const Affine& m, double x, double y) { return {m.applyX(x, y), m.applyY(x, y)}; }

}  // namespace

void CMap::render(int layerBegin, int layerEnd, const MapView& view) const {
  kit_->setDrawBlendMode(0, 255);
  int firstColumn = 0;
  int count = int(layers_.size());
  for (int i = std::max(layerBegin, 0); i < layerEnd && i < count; ++i) {
    const MapLayer& layer = layers_[size_t(i)];
    if (layer.kind == MapLayer::Kind::Image)
      renderImage(layer, view);
    else
      renderTiles(layer, view, firstColumn);
  }
}

// An image that failed to load is skipped; there is nothing to draw.
void CMap::renderImage(const MapLayer& layer, const MapView& view) const {
  if (layer.graph == -1) return;
  Affine m = view.layerMatrix(layer.scroll);
  double x0 = layer.x, y0 = layer.y, x1 = x0 + layer.w, y1 = y0 + layer.h;
  Point tl = apply(m, x0, y0), tr = apply(m, x1, y0), br = apply(m, x1, y1), bl = apply(m, x0, y1);
  kit_->setDrawSampling(1);
  kit_->drawQuadGraph(pixel(tl.x), pixel(tl.y), pixel(tr.x), pixel(tr.y), pixel(br.x), pixel(br.y), pixel(bl.x),
                      pixel(bl.y), layer.graph, true);
}

// Rows above the screen end at their first cell (its bottom is above the top
// edge); a cell left of the screen moves the first column on; a cell below
// the screen ends the layer, one right of it ends the row. Cells without a
// tile take part in the culling like any other.
void CMap::renderTiles(const MapLayer& layer, const MapView& view, int& firstColumn) const {
  kit_->setDrawSampling(0);
  const Affine& v = view.view;
  const double tw = tilewidth_, th = tileheight_;
  for (int r = 0; r < height_; ++r) {
    double top = r * th, bottom = (r + 1) * th;
    for (int c = firstColumn; c < width_; ++c) {
      double left = c * tw, right = (c + 1) * tw;
      Point br = apply(v, right, bottom);
      if (br.y < 0) break;
      if (br.x < 0) {
        firstColumn = c;
        continue;
      }
      Point tl = apply(v, left, top);
      if (tl.y > view.height) return;
      if (tl.x > view.width) break;
      int32_t graph = layer.cells[size_t(c) + size_t(width_) * size_t(r)];
      if (graph == 0) continue;
      Point tr = apply(v, right, top), bl = apply(v, left, bottom);
      kit_->drawQuadGraph(pixel(tl.x), pixel(tl.y), pixel(tr.x), pixel(tr.y), pixel(br.x), pixel(br.y), pixel(bl.x),
                          pixel(bl.y), graph, true);
    }
  }
}

void CMap::render(int layerBegin, int layerEnd) const { render(layerBegin, layerEnd, cameraMapView()); }

}  // namespace pitvane::engine
