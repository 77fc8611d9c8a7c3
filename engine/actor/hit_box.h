// A hit box of an actor, relative to its position; box 0 is also the body
// that collides with the map.
#pragma once
#include <cstdint>

inline constexpr int kHitBoxCount = 21;

struct HitBox {
  bool active = false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t targetGroup = 1;
};

// Mirrors a box coordinate; wraps like the 32-bit machine instead of
// overflowing on the smallest int.
inline int32_t mirrored(int32_t value) { return int32_t(0u - uint32_t(value)); }
