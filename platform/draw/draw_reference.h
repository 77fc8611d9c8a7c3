// Inside the layer: the general draw paths, pixel by pixel through
// Blend::apply and the samplers, with no shortcut. They define what every
// draw must produce; the fast paths of the public draw calls are checked
// against them pixel for pixel.
#pragma once
#include "platform/draw/graph_store.h"
#include "platform/draw/triangle.h"

namespace pitvane::platform::detail {

// A rectangle draw's source rectangle kept inside the graph, the target
// moved with it; false when nothing is left to draw.
bool clipSourceRect(const GraphView& g, int& x, int& y, int& srcX, int& srcY, int& width, int& height);

// The quad's two triangles (1, 2, 3) and (1, 3, 4), the corners (x, y pairs
// in `corners`) carrying the graph's top-left, top-right, bottom-right and
// bottom-left corners as texture positions.
void quadTriangles(const int (&corners)[8], const GraphView& g, Vertex (&triangles)[2][3]);

// Both draw with the current blend and sampling modes into the back screen.
void referenceDrawRect(int x, int y, int srcX, int srcY, int width, int height, const GraphView& g, bool transparent,
                       bool turn);
void referenceDrawQuad(const int (&corners)[8], const GraphView& g, bool transparent);

}  // namespace pitvane::platform::detail
