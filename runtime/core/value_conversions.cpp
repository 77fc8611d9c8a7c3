/*
 * Converts any value to an Int or a Float. Null, numbers and strings are handled directly; any
 * other value is asked through its "to_i" or "to_f" member, by way of the hook kept in
 * member_call, and that answer is read with as_int or as_float.
 */
#include "runtime/core/value_conversions.h"

#include <cmath>
#include <limits>

#include "runtime/text/identifiers.h"
#include "runtime/text/string_methods.h"

namespace {
// One hook for the whole process; set_conversion_member_call replaces it.
ConversionMemberCall member_call = nullptr;

ScriptValue call_member(const ScriptValue& target, uint32_t member) {
  if (!member_call) return undefined_value;
  return member_call(target, predefined_identifier(member));
}

}  // namespace

int32_t float_to_int(float f) {
  // Written as "inside the range" so that NaN, which compares false, falls
  // out; C++ leaves the conversion itself undefined outside the range.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

void set_conversion_member_call(ConversionMemberCall call) { member_call = call; }

int32_t value_to_i(const ScriptValue& value) {
  if (value.is_null()) return 0;
  if (value.is_int()) return value.int_bits();
  // Truncates toward zero: 3.9 gives 3, -3.9 gives -3, and NaN gives INT32_MIN.
  if (value.is_float()) return float_to_int(value.float_bits());
  if (value.is_string()) return string_members::to_i(value).as_int();
  return call_member(value, ID_TO_I).as_int();
}

double value_to_f(const ScriptValue& value) {
  if (value.is_null()) return 0.0;
  if (value.is_int()) return value.int_bits();
  if (value.is_float()) return value.float_bits();
  if (value.is_string()) return string_members::to_f(value).as_float();
  return call_member(value, ID_TO_F).as_float();
}
