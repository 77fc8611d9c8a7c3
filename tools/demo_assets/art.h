// The demo game's pixel art, drawn procedurally: tiles, the parallax sky,
// the hero, the slime enemy, the fireball, a spark for additive blending,
// score digits and the title's texts.
#pragma once
#include <string>
#include <vector>

#include "tools/demo_assets/canvas.h"

namespace pitvane::demo_assets {

constexpr int kTileSize = 32;
// Tile indices in the tile sheet, left to right.
enum Tile { kGrass, kDirt, kStone, kSlopeUp, kSlopeDown, kPlank, kFlower, kFlag, kTileCount };

Canvas tileSheet();
Canvas sky(int width, int height);
Canvas hills(int width, int height);

// Hero poses, facing right.
enum HeroPose { kStand, kWalk1, kWalk2, kJump, kAttack, kCast };
Canvas hero(HeroPose pose);
Canvas slime(int frame, bool hit);
Canvas fireball(int frame);
Canvas spark();
Canvas digit(int value);
// A line of text as its own image, with a dark outline.
Canvas label(const std::string& text, int scale, uint32_t top, uint32_t bottom);

}  // namespace pitvane::demo_assets
