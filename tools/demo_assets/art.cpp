// Each picture is built from rectangles, ellipses and triangles on a small
// canvas, then outlined and scaled up by whole pixels so it stays crisp.
#include "tools/demo_assets/art.h"

#include <cmath>

#include "tools/demo_assets/pixel_font.h"

namespace pitvane::demo_assets {

namespace {

// The shared palette; kOutline serves both as the colour passed to Canvas::outline and as the dark
// detail colour for eyes and nail heads.
const uint32_t kOutline = rgb(24, 20, 37);
const uint32_t kGrassGreen = rgb(88, 176, 64);
const uint32_t kDirtBrown = rgb(150, 96, 56);
const uint32_t kStoneGrey = rgb(120, 124, 140);

// Speckles of a darker and a lighter shade, the texture of earth and stone.
void speckle(Canvas& c, int x, int y, int w, int h, uint32_t base, Dice& dice, int count) {
  for (int i = 0; i < count; ++i) {
    // Each speckle is a 2 × 2 block at a random spot, darkened (0.75) or lightened (1.2) by a coin
    // flip; every call draws from the shared Dice, so the order of drawing fixes the output bytes.
    int px = x + dice.below(w), py = y + dice.below(h);
    c.rect(px, py, 2, 2, shade(base, dice.below(2) ? 0.75 : 1.2));
  }
}

// Passing kTileSize - 2 keeps the 2 × 2 speckles inside the tile: below(30) gives 0..29, so a
// speckle covers at most columns 29..30 of a 32-pixel tile.
void dirtBlock(Canvas& c, int x, Dice& dice) {
  c.rect(x, 0, kTileSize, kTileSize, kDirtBrown);
  speckle(c, x, 0, kTileSize - 2, kTileSize - 2, kDirtBrown, dice, 14);
}

// Grass covering the top edge of whatever lies below, with blades above it.
void grassCap(Canvas& c, int x, int y, Dice& dice) {
  // Seven rows of grass, then a two-row darker band at y + 7, with darker tufts every 3 columns
  // dropped 0 to 2 rows into the ground and lighter blade tips on the row above y; set() drops any
  // pixel that lands off the canvas.
  c.rect(x, y, kTileSize, 7, kGrassGreen);
  c.rect(x, y + 7, kTileSize, 2, shade(kGrassGreen, 0.7));
  for (int i = 0; i < kTileSize; i += 3) c.rect(x + i, y + 7 + dice.below(3), 2, 2, shade(kGrassGreen, 0.7));
  for (int i = 1; i < kTileSize; i += 4) c.set(x + i, y - 1, shade(kGrassGreen, 1.2));
}

void slopeTile(Canvas& c, int x, bool rising, Dice& dice) {
  // Drawing on a tile-sized canvas of its own clips the triangle and the grass strip to this tile
  // before the result is pasted into the sheet.
  Canvas t(kTileSize, kTileSize);
  if (rising) {
    t.triangle(0, kTileSize, kTileSize, 0, kTileSize, kTileSize, kDirtBrown);
  } else {
    t.triangle(0, 0, kTileSize, kTileSize, 0, kTileSize, kDirtBrown);
  }
  for (int i = 0; i < 10; ++i) {
    int px = dice.below(kTileSize - 2), py = dice.below(kTileSize - 2);
    // Speckles are kept only where they sit well inside the dirt, 4 pixels past the diagonal; for
    // a rising tile, px = 20, py = 20 gives 40 > 36 and is drawn.
    bool inside = rising ? (px + py > kTileSize + 4) : (py > px + 4);
    if (inside) t.rect(px, py, 2, 2, shade(kDirtBrown, 0.75));
  }
  // The grass follows the diagonal surface.
  for (int i = 0; i < kTileSize; ++i) {
    // The surface row runs from 31 down to 0 across a rising tile (and 0 to 31 across a falling
    // one); each column gets 6 grass pixels and a dark one below, and rows past 31 are clipped.
    int surface = rising ? kTileSize - 1 - i : i;
    t.rect(i, surface, 1, 6, kGrassGreen);
    t.set(i, surface + 6, shade(kGrassGreen, 0.7));
  }
  c.paste(t, x, 0);
}

}  // namespace

Canvas tileSheet() {
  // The sheet is one row of tiles in Tile enum order, 32 × 8 = 256 pixels wide; a fixed seed of 7
  // makes every run draw the same speckles.
  Canvas c(kTileSize * kTileCount, kTileSize);
  Dice dice(7);
  int x = 0;
  // The grass tile is a dirt block with a grass cap on top.
  dirtBlock(c, x, dice);
  grassCap(c, x, 0, dice);
  x += kTileSize;
  dirtBlock(c, x, dice);
  x += kTileSize;
  // Stone bricks in two staggered rows.
  c.rect(x, 0, kTileSize, kTileSize, shade(kStoneGrey, 0.6));
  for (int row = 0; row < 2; ++row) {
    // The second row is shifted half a 16-pixel brick left, giving bricks at x - 8, x + 8 and x +
    // 24, against x, x + 16 and x + 32 in the first row.
    int offset = row ? -8 : 0;
    for (int b = 0; b < 3; ++b) {
      int bx = x + offset + b * 16, by = row * 16;
      for (int j = 1; j < 15; ++j) {
        for (int i = 1; i < 15; ++i) {
          // set() clips only to the canvas, so this test stops bricks spilling into the
          // neighbouring tiles; the third brick of row 0 is skipped entirely.
          if (bx + i < x || bx + i >= x + kTileSize) continue;
          // Filling only columns and rows 1..14 leaves a one-pixel gap of the darker grey base as
          // mortar; each brick's first column and row are lightened as a highlight.
          c.set(bx + i, by + j, i == 1 || j == 1 ? shade(kStoneGrey, 1.25) : kStoneGrey);
        }
      }
    }
  }
  x += kTileSize;
  slopeTile(c, x, true, dice);
  x += kTileSize;
  slopeTile(c, x, false, dice);
  x += kTileSize;
  // A plank platform: boards with nail heads.
  c.rect(x, 0, kTileSize, 12, rgb(181, 121, 66));
  c.rect(x, 12, kTileSize, 3, rgb(110, 70, 40));
  c.rect(x + 15, 0, 2, 12, rgb(110, 70, 40));
  c.set(x + 3, 5, kOutline);
  c.set(x + 28, 5, kOutline);
  x += kTileSize;
  // A flower on a transparent cell (decoration layer).
  c.rect(x + 15, 18, 2, 14, shade(kGrassGreen, 0.8));
  c.ellipse(x + 12, 24, 4, 2, kGrassGreen);
  for (int p = 0; p < 5; ++p) {
    // Five petals at 72° steps on a radius of 5 around the flower's centre (x + 16, 13).
    double a = p * 2 * M_PI / 5;
    c.ellipse(x + 16 + 5 * std::cos(a), 13 + 5 * std::sin(a), 3.5, 3.5, rgb(240, 90, 120));
  }
  c.ellipse(x + 16, 13, 3, 3, rgb(255, 220, 80));
  x += kTileSize;
  // The goal flag.
  c.rect(x + 6, 2, 3, 30, rgb(220, 220, 230));
  c.triangle(x + 9, 3, x + 30, 9, x + 9, 16, rgb(230, 60, 60));
  return c;
}

Canvas sky(int width, int height) {
  Canvas c(width, height);
  for (int y = 0; y < height; ++y) {
    // A vertical gradient: t = y / height runs from 0 at the top (the deep blue) towards 1 at the
    // bottom (the pale blue).
    uint32_t colour = mix(rgb(70, 120, 220), rgb(190, 225, 255), y / double(height));
    for (int x = 0; x < width; ++x) c.set(x, y, colour);
  }
  c.ellipse(width * 0.8, height * 0.18, 28, 28, rgb(255, 240, 170));
  Dice dice(11);
  for (int i = 0; i < 9; ++i) {
    // Each of the 9 clouds is five puffs spaced 18 pixels apart, from cx - 36 to cx + 36, with
    // every other puff raised 8 pixels; alpha 220 lets overlapping puffs blend.
    double cx = dice.below(width), cy = 30 + dice.below(height / 3);
    for (int puff = 0; puff < 5; ++puff) {
      c.ellipse(cx + puff * 18 - 36, cy - (puff % 2) * 8, 22, 14, rgb(255, 255, 255, 220));
    }
  }
  return c;
}

Canvas hills(int width, int height) {
  Canvas c(width, height);
  // The back layer (0) is drawn first, so the lower, darker front layer covers it.
  for (int layer = 0; layer < 2; ++layer) {
    uint32_t colour = layer ? rgb(70, 140, 90) : rgb(120, 170, 150);
    double base = height * (layer ? 0.72 : 0.6), amplitude = layer ? 40 : 60;
    for (int x = 0; x < width; ++x) {
      // Whole periods across the width, so the image tiles seamlessly.
      double t = x * 2 * M_PI / width;
      // The two sine weights sum to 1, so the top stays within base ± amplitude; for layer 0 at
      // height 450 that is 270 ± 60, from 210 to 330.
      double top = base - amplitude * (0.6 * std::sin(t * (layer ? 5 : 3)) + 0.4 * std::sin(t * (layer ? 9 : 7) + 1));
      // The brightness factor is 1.0 at the hilltop and falls by 0.4 over a full image height of
      // depth below it.
      for (int y = static_cast<int>(top); y < height; ++y) c.set(x, y, shade(colour, 1.0 - (y - top) / height * 0.4));
    }
  }
  return c;
}

// The hero on a 24 × 32 grid: head, scarf, tunic, arms and legs placed by pose.
Canvas hero(HeroPose pose) {
  Canvas c(24, 32);
  const uint32_t skin = rgb(255, 205, 160), hair = rgb(120, 60, 30), tunic = rgb(60, 110, 210);
  const uint32_t boots = rgb(70, 45, 40), scarf = rgb(230, 60, 60);
  int legA = 0, legB = 0, lift = 0;
  // Walking moves the two legs 3 pixels in opposite directions, swapped between the two frames;
  // jumping lifts the upper body 2 pixels and tucks the legs up.
  if (pose == kWalk1) legA = 3, legB = -3;
  if (pose == kWalk2) legA = -3, legB = 3;
  if (pose == kJump) lift = -2;
  // Legs.
  if (pose == kJump) {
    c.rect(8, 22 + lift, 3, 6, tunic);
    c.rect(13, 21 + lift, 3, 5, tunic);
    c.rect(7, 28 + lift, 5, 2, boots);
    c.rect(13, 26 + lift, 5, 2, boots);
  } else {
    c.rect(9 + legA, 22, 3, 8, shade(tunic, 0.7));
    c.rect(13 + legB, 22, 3, 8, shade(tunic, 0.7));
    c.rect(8 + legA, 29, 5, 3, boots);
    c.rect(12 + legB, 29, 5, 3, boots);
  }
  // Body and belt.
  c.rect(7, 13 + lift, 11, 10, tunic);
  c.rect(7, 19 + lift, 11, 2, rgb(90, 60, 30));
  // Arms: forward when attacking, raised to cast the fireball.
  if (pose == kAttack) {
    c.rect(16, 14 + lift, 7, 3, skin);
    c.rect(20, 12 + lift, 4, 7, rgb(255, 230, 120));
  } else if (pose == kCast) {
    c.rect(16, 9 + lift, 3, 6, skin);
    c.rect(5, 9 + lift, 3, 6, skin);
    c.ellipse(12, 6 + lift, 5, 5, rgb(255, 160, 40, 200));
  } else {
    c.rect(5, 14 + lift, 3, 7, skin);
    c.rect(17, 14 + lift, 3, 7, skin);
  }
  // Head with hair, an eye looking right and a scarf trailing behind.
  c.ellipse(12.5, 8 + lift, 6, 6, skin);
  c.rect(6, 2 + lift, 13, 4, hair);
  c.rect(6, 2 + lift, 3, 8, hair);
  c.rect(15, 8 + lift, 2, 3, kOutline);
  c.rect(7, 13 + lift, 11, 2, scarf);
  c.rect(3, 13 + lift + (pose == kWalk1 ? 1 : 0), 5, 2, scarf);
  // The outline is added before scaling, so it ends up 2 pixels thick on the 48 × 64 result.
  c.outline(kOutline);
  return c.scaled(2);
}

Canvas slime(int frame, bool hit) {
  Canvas c(24, 16);
  uint32_t body = hit ? rgb(255, 255, 255) : rgb(90, 200, 90);
  // Frame 1 squashes the body: the ellipse drops by 1, widens to rx 12 and flattens to ry 5, and
  // the eyes move down a row.
  double squash = frame ? 1.0 : 0.0;
  c.ellipse(12, 10 + squash, 11 + squash, 6 - squash, body);
  c.ellipse(8, 7 + squash, 3, 2, shade(body, 1.3));
  // The hit frame is a white flash without eyes.
  if (!hit) {
    c.rect(13, 7 + static_cast<int>(squash), 2, 3, kOutline);
    c.rect(17, 7 + static_cast<int>(squash), 2, 3, kOutline);
  }
  c.outline(kOutline);
  return c.scaled(2);
}

Canvas fireball(int frame) {
  Canvas c(16, 16);
  // Frame 1 swaps some width for height in the outer and middle flames; the outer flame's alpha of
  // 230 keeps it slightly see-through.
  double wobble = frame ? 0.8 : 0.0;
  c.ellipse(8, 8, 7 - wobble, 6 + wobble, rgb(240, 90, 30, 230));
  c.ellipse(9, 8, 4.5, 3.5 + wobble, rgb(255, 190, 60));
  c.ellipse(10, 8, 2, 1.5, rgb(255, 250, 210));
  return c.scaled(2);
}

// Brightness falls off from the centre: drawn additively it reads as light.
Canvas spark() {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      // d is the distance from the centre in units of the 16-pixel radius: 0 at the middle and 1
      // at the edge midpoints.
      double d = std::sqrt(dx * dx + dy * dy) / 16;
      // The star term is a cross of arms about 2.5 pixels wide along both axes, fading towards the
      // rim; squaring the glow makes it fall off faster than linearly.
      double star = std::max(0.0, 1 - std::min(std::fabs(dx), std::fabs(dy)) / 2.5) * (1 - d);
      double glow = std::max(0.0, 1 - d);
      double v = std::min(1.0, glow * glow + star);
      // Alpha is 255 · v, so the pixel is fully transparent where v is 0; green rises from 200 and
      // blue from 120 towards white as v grows.
      c.set(x, y, rgb(255, static_cast<int>(200 + 55 * v), static_cast<int>(120 + 135 * v), static_cast<int>(255 * v)));
    }
  }
  return c;
}

Canvas digit(int value) {
  // Three-times glyphs plus a one-pixel margin on every side for the outline: 17 × 23 pixels.
  Canvas c(kGlyphWidth * 3 + 2, kGlyphHeight * 3 + 2);
  drawText(c, std::string(1, static_cast<char>('0' + value)), 1, 1, 3, rgb(255, 250, 200), rgb(255, 170, 40));
  c.outline(kOutline);
  return c;
}

Canvas label(const std::string& text, int scale, uint32_t top, uint32_t bottom) {
  // The canvas is widened and heightened by `scale` so that a shadow copy offset by `scale` fits;
  // at scale 3 the shadow starts at (4, 4) and the lettering at (1, 1).
  Canvas c(textWidth(text, scale) + 2 + scale, kGlyphHeight * scale + 2 + scale);
  drawText(c, text, 1 + scale, 1 + scale, scale, shade(kOutline, 1.0), shade(kOutline, 1.0));
  drawText(c, text, 1, 1, scale, top, bottom);
  c.outline(kOutline);
  return c;
}

}  // namespace pitvane::demo_assets
