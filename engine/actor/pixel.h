// The one conversion of a coordinate to a whole pixel: truncation toward
// zero, with NaN and values outside int's range mapped to the smallest int
// (what the 32-bit conversion instruction yields), never undefined behaviour.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t toPixel(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
