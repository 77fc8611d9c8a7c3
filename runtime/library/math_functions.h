// What `Math` (named "math" in `builtin`) knows beyond the C library: abs,
// max and min over both number types and the bits of its constants.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

// The bits of the constants "PI" and "E".
constexpr uint32_t MATH_PI_BITS = 0x40490FDB;
constexpr uint32_t MATH_E_BITS = 0x402DF854;

// abs, max and min as scripts see them: Ints and Floats keep their own type,
// anything else gives the Int 0 (abs) or null (max, min); nothing raises.
ScriptValue math_abs(const ScriptValue& value);
ScriptValue math_max(const ScriptValue& a, const ScriptValue& b);
ScriptValue math_min(const ScriptValue& a, const ScriptValue& b);
