// The draw calls. Each draw classifies its quad once, clips once, then hands
// whole rows to a span blender chosen for the blend mode:
//   - an axis-aligned quad at 1:1 or a whole-number scale with nearest
//     sampling (tiles, most sprites), or at 1:1 with bilinear sampling
//     (image layers), maps screen columns to texel columns by integer
//     arithmetic and reads texel rows directly;
//   - any other quad is walked triangle by triangle exactly as the reference
//     path walks it, the row's texels gathered first and blended in one go.
// Both give the reference path's pixels bit for bit; see draw_reference.h.
#include "platform/draw/draw.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/draw/blend_span.h"
#include "platform/draw/draw_reference.h"
#include "platform/draw/draw_state.h"
#include "platform/error.h"
#include "platform/draw/sample.h"
#include "platform/draw/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pitvane::platform {

namespace detail {
DrawState& drawState() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static DrawState& s = *new DrawState;
  return s;
}
}  // namespace detail

namespace {

using detail::BackScreen;
using detail::DrawState;
using detail::GraphView;
using detail::SpanBlender;
using detail::Texels;

// Back screens are at most 8192 pixels wide, so no row span is longer.
constexpr int kMaxSpan = 8192;

// Scratch rows for gathered texels and texel column indices; drawing happens
// on one thread.
uint32_t* spanBuffer() {
  static uint32_t buffer[kMaxSpan];
  return buffer;
}
int* columnBuffer() {
  static int columns[kMaxSpan];
  return columns;
}

// Within this range every edge and barycentric product of the triangle walk
// is exact in double precision, which the integer mapping relies on.
constexpr int kExactCoordinate = 1 << 20;

// Draws a quad whose texture left edge is vertical and top edge horizontal
// (upright, mirrored or flipped) at a whole-number scale per axis, with
// nearest sampling, or at 1:1 with bilinear sampling. Pixel centres never
// fall on a texel boundary at such scales, so the texel of pixel column px is
// plainly (px - left) / scale, and the two triangles together cover exactly
// the rectangle's pixels. At 1:1 every pixel centre is a texel centre, where
// the triangle walk's positions are exact, so a bilinear sample is its texel
// alone, or 0 for a fully transparent one. False when the quad is not of
// that kind.
bool drawAlignedQuad(const int (&c)[8], const GraphView& g, bool bilinear, bool transparent, SpanBlender blend) {
  if (c[0] != c[6] || c[2] != c[4] || c[1] != c[3] || c[5] != c[7]) return false;
  for (int k : c)
    if (k < -kExactCoordinate || k > kExactCoordinate) return false;
  int quadWidth = c[2] - c[0], quadHeight = c[7] - c[1];  // negative: mirrored or flipped
  if (quadWidth == 0 || quadHeight == 0) return false;
  int spanX = std::abs(quadWidth), spanY = std::abs(quadHeight);
  if (spanX % g.width != 0 || spanY % g.height != 0) return false;
  int scaleX = spanX / g.width, scaleY = spanY / g.height;
  if (bilinear && (scaleX != 1 || scaleY != 1)) return false;

  BackScreen& screen = detail::backScreen();
  const DrawState& st = detail::drawState();
  int left = std::max(std::min(c[0], c[2]), screen.clipX1), right = std::min(std::max(c[0], c[2]), screen.clipX2);
  int top = std::max(std::min(c[1], c[7]), screen.clipY1), bottom = std::min(std::max(c[1], c[7]), screen.clipY2);
  if (left >= right || top >= bottom) return true;
  int count = right - left;
  // Texel coordinate of a pixel: its distance from the texture's edge, scaled.
  auto texelX = [&](int px) { return (quadWidth > 0 ? px - c[0] : c[0] - 1 - px) / scaleX; };
  auto texelY = [&](int py) { return (quadHeight > 0 ? py - c[1] : c[1] - 1 - py) / scaleY; };

  const Texels texels(g);
  // A clear texel blends as nothing in a transparent draw, so bilinear's 0
  // for it matters only in an opaque one.
  bool clearToZero = bilinear && !transparent;
  bool direct = quadWidth > 0 && scaleX == 1 && !clearToZero;  // texel rows used in place
  uint32_t* gathered = spanBuffer();
  int* columns = columnBuffer();
  if (!direct)
    for (int i = 0; i < count; ++i) columns[i] = texelX(left + i);
  int gatheredRow = -1;
  for (int py = top; py < bottom; ++py) {
    int ty = texelY(py);
    const uint32_t* src = texels.row(ty);
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(py) * screen.width + left;
    if (direct) {
      blend(dst, src + texelX(left), count, st);
      continue;
    }
    if (ty != gatheredRow) {  // rows of a vertically scaled texel share one gather
      for (int i = 0; i < count; ++i) gathered[i] = src[columns[i]];
      if (clearToZero)
        for (int i = 0; i < count; ++i) gathered[i] = gathered[i] >> 24 ? gathered[i] : 0;
      gatheredRow = ty;
    }
    blend(dst, gathered, count, st);
  }
  return true;
}

// Texels of one triangle row with nearest sampling, in the reference's order
// of floating-point steps; u and v advance side by side in one register.
void gatherNearest(const Texels& texels, const detail::TriangleRow& r, int count, uint32_t* out) {
#if defined(__SSE2__)
  __m128d uv = _mm_setr_pd(r.u, r.v), step = _mm_setr_pd(r.du, r.dv);
  const __m128d low = _mm_setzero_pd(), high = _mm_setr_pd(texels.width - 1.0, texels.height - 1.0);
  for (int k = 0; k < count; ++k, uv = _mm_add_pd(uv, step)) {
    __m128i xy = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(uv, low), high));
    int x = _mm_cvtsi128_si32(xy), y = _mm_cvtsi128_si32(_mm_srli_si128(xy, 4));
    out[k] = texels.row(y)[x];
  }
#else
  double u = r.u, v = r.v;
  for (int k = 0; k < count; ++k, u += r.du, v += r.dv) out[k] = detail::sampleNearest(texels, u, v);
#endif
}

// The texels of a bilinear triangle row whose samples all sit on texel
// centres, or null when they may not. A row stepping a whole texel or none
// per pixel along each texture axis (1:1, mirrored, flipped, quarter turns),
// starting at most 1/512 past a texel centre on both axes, has every
// sample's fractions below 1/256, so each sample is its first texel alone:
// the texel itself, or 0 when it is fully transparent. The repeated steps
// never round below a centre (centres are representable) and drift upwards
// by at most 2^-33 a step (|position| < 2^20, at most 2^13 steps), far below
// that margin. A forward row of a transparent draw is read in place (a clear
// texel blends as nothing either way); other rows are gathered into `out`.
const uint32_t* gatherCentred(const Texels& texels, const detail::TriangleRow& r, int count, bool transparent,
                              uint32_t* out) {
  auto wholeStep = [](double d) { return d == 0.0 || d == 1.0 || d == -1.0; };
  if (!wholeStep(r.du) || !wholeStep(r.dv)) return nullptr;
  double fu = r.u - 0.5, fv = r.v - 0.5;
  constexpr double kLimit = 1 << 20;
  if (!(std::abs(fu) + count < kLimit && std::abs(fv) + count < kLimit)) return nullptr;
  int x0 = detail::floorToInt(fu), y0 = detail::floorToInt(fv);
  if (!(fu - x0 < 1.0 / 512 && fv - y0 < 1.0 / 512)) return nullptr;
  int stepX = static_cast<int>(r.du), stepY = static_cast<int>(r.dv);
  if (transparent && stepX == 1 && stepY == 0 && x0 >= 0 && x0 + count <= texels.width)
    return texels.row(std::clamp(y0, 0, texels.height - 1)) + x0;
  for (int k = 0; k < count; ++k) {
    int x = std::clamp(x0 + k * stepX, 0, texels.width - 1), y = std::clamp(y0 + k * stepY, 0, texels.height - 1);
    uint32_t t = texels.row(y)[x];
    out[k] = t >> 24 ? t : 0;
  }
  return out;
}

// Bilinear samples of a row that runs along a texel row (v stays put, as in
// any axis-aligned quad), as sampleBilinear gives them: the vertical texel
// pair and weight are found once for the row. A row on texel centres
// vertically gives the lower texels no weight, so they are not read and the
// upper ones stand in for them: a weightless texel adds nothing to either
// mean, and with only opaque texels weighted both means agree.
void gatherBilinearAlongRow(const Texels& texels, const detail::TriangleRow& r, int count, uint32_t* out) {
  int y0;
  uint32_t ty;
  detail::bilinearAxis(r.v, texels.height, y0, ty);
  const uint32_t* upper = texels.row(std::clamp(y0, 0, texels.height - 1));
  // Compiled twice: with the vertical weight known to be 0 and the upper row
  // standing in for the lower, half the loads and arithmetic fold away.
  auto sampleRow = [&](const uint32_t* lower, auto verticalWeight) {
    double u = r.u;
    for (int k = 0; k < count; ++k, u += r.du) {
      int x0;
      uint32_t tx;
      detail::bilinearAxis(u, texels.width, x0, tx);
      int xa = std::clamp(x0, 0, texels.width - 1), xb = std::clamp(x0 + 1, 0, texels.width - 1);
      const uint32_t t[4] = {upper[xa], upper[xb], lower[xa], lower[xb]};
      out[k] = detail::bilinearMean(t, tx, verticalWeight);
    }
  };
  if (ty == 0)
    sampleRow(upper, std::integral_constant<uint32_t, 0>{});
  else
    sampleRow(texels.row(std::clamp(y0 + 1, 0, texels.height - 1)), ty);
}

// Texels of one triangle row with bilinear sampling: on texel centres read
// directly, else sampled one by one into `out`. Returns where they are.
const uint32_t* gatherBilinear(const Texels& texels, const detail::TriangleRow& r, int count, bool transparent,
                               uint32_t* out) {
  if (const uint32_t* centred = gatherCentred(texels, r, count, transparent, out)) return centred;
  if (r.dv == 0.0) {
    gatherBilinearAlongRow(texels, r, count, out);
    return out;
  }
  double u = r.u, v = r.v;
  for (int k = 0; k < count; ++k, u += r.du, v += r.dv) out[k] = detail::sampleBilinear(texels, u, v);
  return out;
}

void drawGeneralQuad(const int (&c)[8], const GraphView& g, bool transparent, SpanBlender blend) {
  BackScreen& screen = detail::backScreen();
  const DrawState& st = detail::drawState();
  const Texels texels(g);
  uint32_t* gathered = spanBuffer();
  detail::Vertex triangles[2][3];
  detail::quadTriangles(c, g, triangles);
  for (const auto& t : triangles) {
    detail::forEachTriangleRow(t[0], t[1], t[2], screen, [&](const detail::TriangleRow& r) {
      int count = r.last - r.first + 1;
      const uint32_t* src = gathered;
      if (st.sampling == 1) {
        src = gatherBilinear(texels, r, count, transparent, gathered);
      } else {
        gatherNearest(texels, r, count, gathered);
      }
      blend(screen.pixels.data() + static_cast<size_t>(r.y) * screen.width + r.left + r.first, src, count, st);
    });
  }
}

// The graph and the back screen a draw needs, or false after reporting why not.
bool drawTarget(int graph, GraphView& g) {
  if (!detail::findGraph(graph, g)) {
    detail::fail(-1, "draw: unknown graph " + std::to_string(graph));
    return false;
  }
  if (detail::backScreen().pixels.empty()) {
    detail::fail(-1, "draw: the layer is not initialised");
    return false;
  }
  return true;
}

}  // namespace

int setDrawBlendMode(int mode, int param) {
  static constexpr int kKnown[] = {kBlendNone,   kBlendAlpha,    kBlendAdd,     kBlendSubtract,
                                   kBlendInvert, kBlendMultiply, kBlendAlphaX4, kBlendAddX4};
  bool known = std::find(std::begin(kKnown), std::end(kKnown), mode) != std::end(kKnown);
  detail::drawState().setBlend(known ? mode : kBlendNone, std::clamp(param, 0, 255));
  return 0;
}

int setDrawSampling(int mode) {
  if (mode != 0 && mode != 1) return detail::fail(-1, "sampling mode " + std::to_string(mode) + " is unknown");
  detail::drawState().sampling = mode;
  return 0;
}

int drawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph, bool transparent, bool turn) {
  GraphView g;
  if (!drawTarget(graph, g)) return -1;
  if (!detail::clipSourceRect(g, x, y, srcX, srcY, width, height)) return 0;
  BackScreen& screen = detail::backScreen();
  const DrawState& st = detail::drawState();
  // In 64 bits: a position from a script may lie anywhere in the int range.
  // What is left after clipping lies on the screen, where ints suffice.
  const int64_t top64 = std::max<int64_t>(y, screen.clipY1);
  const int64_t bottom64 = std::min<int64_t>(int64_t(y) + height, screen.clipY2);
  const int64_t first64 = std::max<int64_t>(0, int64_t(screen.clipX1) - x);
  const int64_t last64 = std::min<int64_t>(width, int64_t(screen.clipX2) - x);
  if (top64 >= bottom64 || first64 >= last64) return 0;
  const int top = int(top64), bottom = int(bottom64), first = int(first64), last = int(last64);
  SpanBlender blend = detail::selectSpanBlender(st.blend.mode, transparent);
  uint32_t* reversed = spanBuffer();
  for (int ty = top; ty < bottom; ++ty) {
    const uint32_t* src = g.row(srcY + ty - y) + srcX;
    uint32_t* dst = screen.pixels.data() + static_cast<size_t>(ty) * screen.width + x + first;
    if (!turn) {
      blend(dst, src + first, last - first, st);
      continue;
    }
    for (int col = first; col < last; ++col) reversed[col - first] = src[width - 1 - col];
    blend(dst, reversed, last - first, st);
  }
  return 0;
}

int drawGraph(int x, int y, int graph, bool transparent) {
  return drawRectGraph(x, y, 0, 0, 1 << 30, 1 << 30, graph, transparent);
}

int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph, bool transparent) {
  GraphView g;
  if (!drawTarget(graph, g)) return -1;
  const int corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  const DrawState& st = detail::drawState();
  SpanBlender blend = detail::selectSpanBlender(st.blend.mode, transparent);
  if (drawAlignedQuad(corners, g, st.sampling == 1, transparent, blend)) return 0;
  drawGeneralQuad(corners, g, transparent, blend);
  return 0;
}

}  // namespace pitvane::platform
