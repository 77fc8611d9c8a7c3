// Copying a call's results between register positions, inline for the
// machine's frameless calls as well as the return path.
#pragma once
#include "runtime/core/value_array.h"

// Copies count values from position `from` to position `to`; the ranges may
// overlap.
inline void move_registers(ValueArray& registers, int32_t from, int32_t to, int32_t count) {
    if (to <= from) {
        for (int32_t i = 0; i < count; ++i) registers[to + i] = registers[from + i];
    } else {
        for (int32_t i = count; i-- > 0;) registers[to + i] = registers[from + i];
    }
}
