// The general draw paths: every pixel sampled and blended on its own.
#include "platform/draw/draw_reference.h"

#include <algorithm>

#include "platform/draw/draw_state.h"
#include "platform/draw/sample.h"
#include "platform/draw/screen.h"

namespace pitvane::platform::detail {

bool clipSourceRect(const GraphView& g, int& x, int& y, int& srcX, int& srcY, int& width, int& height) {
  if (srcX < 0) { x -= srcX; width += srcX; srcX = 0; }
  if (srcY < 0) { y -= srcY; height += srcY; srcY = 0; }
  width = std::min(width, g.width - srcX);
  height = std::min(height, g.height - srcY);
  return width > 0 && height > 0;
}

void quadTriangles(const int (&c)[8], const GraphView& g, Vertex (&triangles)[2][3]) {
  double w = g.width, h = g.height;
  Vertex tl{double(c[0]), double(c[1]), 0, 0}, tr{double(c[2]), double(c[3]), w, 0};
  Vertex br{double(c[4]), double(c[5]), w, h}, bl{double(c[6]), double(c[7]), 0, h};
  triangles[0][0] = tl, triangles[0][1] = tr, triangles[0][2] = br;
  triangles[1][0] = tl, triangles[1][1] = br, triangles[1][2] = bl;
}

void referenceDrawRect(int x, int y, int srcX, int srcY, int width, int height, const GraphView& g,
                       bool transparent, bool turn) {
  if (!clipSourceRect(g, x, y, srcX, srcY, width, height)) return;
  BackScreen& screen = backScreen();
  const Blend& blend = drawState().blend;
  for (int row = 0; row < height; ++row) {
    int ty = y + row;
    if (ty < screen.clipY1 || ty >= screen.clipY2) continue;
    const uint32_t* src = g.row(srcY + row) + srcX;
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(ty) * screen.width;
    int first = std::max(0, screen.clipX1 - x), last = std::min(width, screen.clipX2 - x);
    for (int col = first; col < last; ++col) {
      blend.apply(dst[x + col], src[turn ? width - 1 - col : col], transparent);
    }
  }
}

void referenceDrawQuad(const int (&corners)[8], const GraphView& g, bool transparent) {
  BackScreen& screen = backScreen();
  const DrawState& st = drawState();
  const Texels texels(g);
  Vertex triangles[2][3];
  quadTriangles(corners, g, triangles);
  for (const auto& t : triangles) {
    forEachTriangleRow(t[0], t[1], t[2], screen, [&](const TriangleRow& r) {
      uint32_t* dst = screen.pixels.data() + static_cast<size_t>(r.y) * screen.width + r.left;
      double u = r.u, v = r.v;
      for (int k = r.first; k <= r.last; ++k, u += r.du, v += r.dv) {
        st.blend.apply(dst[k], st.sampling == 1 ? sampleBilinear(texels, u, v) : sampleNearest(texels, u, v),
                       transparent);
      }
    });
  }
}

}  // namespace pitvane::platform::detail
