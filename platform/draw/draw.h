// Drawing graphs onto the back screen: blend and sampling modes, rectangle
// and quadrilateral draws.
//
// Blend modes (the parameter p is clamped to 0..255; a = the pixel's alpha
// when drawn with transparency, else 255):
//   0  none         the graph's own alpha only; p is ignored
//   1  alpha        alpha blend with a * p / 255
//   2  additive     dst + src * (a * p / 255)
//   3  subtractive  dst - src * (a * p / 255)
//   10 inverted     alpha blend of the colour-inverted graph, a * p / 255
//   11 multiply     dst * src, faded towards dst by a * p / 255
//   12 alpha x4     alpha blend with a * 4p / 255 (saturating at full)
//   13 additive x4  dst + src * (a * 4p / 255)
// Any other number draws as 0. Results are clamped to 0..255 per channel.
#pragma once

namespace pitvane::platform {

enum BlendMode {
  kBlendNone = 0,
  kBlendAlpha = 1,
  kBlendAdd = 2,
  kBlendSubtract = 3,
  kBlendInvert = 10,
  kBlendMultiply = 11,
  kBlendAlphaX4 = 12,
  kBlendAddX4 = 13,
};

int setDrawBlendMode(int mode, int param);  // always 0
// 0 nearest texel, 1 bilinear; other values -1 (the mode is unchanged).
int setDrawSampling(int mode);

// Draws the rectangle (srcX, srcY, width, height) of `graph` with its top-left
// corner at (x, y), 1:1, mirrored left-right when `turn`. `transparent`
// honours the graph's alpha. 0, or -1 for an unknown graph.
int drawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph, bool transparent,
                  bool turn = false);

// The whole graph at (x, y).
int drawGraph(int x, int y, int graph, bool transparent);

// Stretches the whole graph onto the quadrilateral whose corners receive the
// graph's top-left, top-right, bottom-right and bottom-left corners, as two
// triangles (1, 2, 3) and (1, 3, 4), each mapped affinely. Passing the
// corners in another order mirrors or rotates the image.
int drawQuadGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph, bool transparent);

}  // namespace pitvane::platform
