#include "runtime/library/math_functions.h"

namespace {
bool is_number(const ScriptValue& v) { return v.is_int() || v.is_float(); }
float as_number(const ScriptValue& v) { return v.is_int() ? static_cast<float>(v.int_bits()) : v.float_bits(); }

// Both comparisons ask only "a < b", so a NaN on either side keeps `max` at
// a and sends `min` to b, and equal values of different types are told apart
// only by which side they are on.
bool number_less(const ScriptValue& a, const ScriptValue& b) {
  if (a.is_int() && b.is_int()) return a.int_bits() < b.int_bits();
  return as_number(a) < as_number(b);
}
}  // namespace

// The most negative Int has no positive counterpart and wraps to itself; a
// negative zero is not below zero and so stays negative.
ScriptValue math_abs(const ScriptValue& value) {
  if (value.is_int()) {
    int32_t i = value.int_bits();
    return i < 0 ? ScriptValue::from_int(static_cast<int32_t>(0u - static_cast<uint32_t>(i))) : value;
  }
  if (value.is_float()) {
    float f = value.float_bits();
    return f < 0.0f ? ScriptValue::from_float(-f) : value;
  }
  return ScriptValue::from_int(0);
}

ScriptValue math_max(const ScriptValue& a, const ScriptValue& b) {
  if (!is_number(a) || !is_number(b)) return ScriptValue();
  return number_less(a, b) ? b : a;
}

ScriptValue math_min(const ScriptValue& a, const ScriptValue& b) {
  if (!is_number(a) || !is_number(b)) return ScriptValue();
  return number_less(a, b) ? a : b;
}
