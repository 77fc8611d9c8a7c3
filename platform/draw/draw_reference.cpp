// The general draw paths: every pixel sampled and blended on its own.
#include "platform/draw/draw_reference.h"

#include <algorithm>

#include "platform/draw/draw_state.h"
#include "platform/draw/sample.h"
#include "platform/draw/screen.h"

namespace pitvane::platform::detail {

// A source rectangle starting left of or above the graph moves its screen
// position by as much; worked out in 64 bits, as both come from callers.
bool clipSourceRect(const GraphView& g, int& x, int& y, int& srcX, int& srcY, int& width, int& height) {
  auto clipStart = [](int& position, int& source, int& size) {
    if (source >= 0) return true;
    // Nothing is left when the part before the graph's edge swallows the whole size: source -5
    // with size 3 gives -2, so false.
    if (int64_t(size) + source <= 0) return false;
    // The target moves right or down by as much as the source was cut: x 10, srcX -4 gives x 14,
    // width less 4, srcX 0. This is done in 64 bits because subtracting a negative source can pass
    // INT32_MAX.
    int64_t moved = int64_t(position) - source;
    if (moved > INT32_MAX) return false;  // entirely right of or below any screen
    position = int(moved);
    size += source;
    source = 0;
    return true;
  };
  if (!clipStart(x, srcX, width) || !clipStart(y, srcY, height)) return false;
  // Only a start inside the graph is kept. The size is then cut to what the graph has left, which
  // turns drawGraph's 1 << 30 into the graph's own width and height.
  if (srcX >= g.width || srcY >= g.height) return false;
  width = std::min(width, g.width - srcX);
  height = std::min(height, g.height - srcY);
  return width > 0 && height > 0;
}

void quadTriangles(const int (&c)[8], const GraphView& g, Vertex (&triangles)[2][3]) {
  double w = g.width, h = g.height;
  // Texture positions run from 0 to the graph's width and height in texels, so texel centres lie
  // at half-integers.
  Vertex tl{double(c[0]), double(c[1]), 0, 0}, tr{double(c[2]), double(c[3]), w, 0};
  Vertex br{double(c[4]), double(c[5]), w, h}, bl{double(c[6]), double(c[7]), 0, h};
  triangles[0][0] = tl, triangles[0][1] = tr, triangles[0][2] = br;
  triangles[1][0] = tl, triangles[1][1] = br, triangles[1][2] = bl;
}

void referenceDrawRect(int x, int y, int srcX, int srcY, int width, int height, const GraphView& g, bool transparent,
                       bool turn) {
  if (!clipSourceRect(g, x, y, srcX, srcY, width, height)) return;
  BackScreen& screen = backScreen();
  const Blend& blend = drawState().blend;
  for (int row = 0; row < height; ++row) {
    // Kept in 64 bits because y plus the row may pass the int range. Rows outside the vertical
    // clip are skipped, not stopped at, since the rows are visited in order from y.
    int64_t ty = int64_t(y) + row;
    if (ty < screen.clipY1 || ty >= screen.clipY2) continue;
    const uint32_t* src = g.row(srcY + row) + srcX;
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(ty) * screen.width;
    // Columns left of clipX1 or from clipX2 on are dropped.
    int64_t first = std::max<int64_t>(0, int64_t(screen.clipX1) - x);
    int64_t last = std::min<int64_t>(width, int64_t(screen.clipX2) - x);
    for (int64_t col = first; col < last; ++col) {
      // A mirrored draw reads the clipped rectangle from its right end: with width 4, column 0
      // reads source column 3.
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
        // u and v advance by repeated additions of du and dv, an order of floating-point steps
        // that the fast paths must match.
        st.blend.apply(dst[k], st.sampling == 1 ? sampleBilinear(texels, u, v) : sampleNearest(texels, u, v),
                       transparent);
      }
    });
  }
}

}  // namespace pitvane::platform::detail
