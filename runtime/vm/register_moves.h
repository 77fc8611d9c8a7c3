// Copying a call's results between register positions, inline for the
// machine's frameless calls as well as the return path.
#pragma once
#include "runtime/core/value_array.h"

// Moves count values from position `from` to position `to`; the ranges may
// overlap. The sources are a finished call's registers, dead from here on:
// the values change place without being counted again.
inline void move_registers(ValueArray& registers, int32_t from, int32_t to, int32_t count) {
  if (to <= from) {
    for (int32_t i = 0; i < count; ++i) registers[to + i].take(registers[from + i]);
  } else {
    for (int32_t i = count; i-- > 0;) registers[to + i].take(registers[from + i]);
  }
}
