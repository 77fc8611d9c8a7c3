// A 5 × 7 pixel font for the demo's titles, labels and score digits.
#pragma once
#include <cstdint>
#include <string>

#include "tools/demo_assets/canvas.h"

namespace pitvane::demo_assets {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Draws `text` (A-Z, 0-9, space and : - ! . /) with its top-left at (x, y),
// each font pixel a `scale` × `scale` block; the colour shades from `top` to
// `bottom` down the glyph. Characters the font lacks draw as blanks.
void drawText(Canvas& canvas, const std::string& text, int x, int y, int scale, uint32_t top, uint32_t bottom);
// The width in pixels `text` takes at `scale` (one blank column between glyphs).
int textWidth(const std::string& text, int scale);

}  // namespace pitvane::demo_assets
