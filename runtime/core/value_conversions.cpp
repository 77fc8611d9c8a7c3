#include "runtime/core/value_conversions.h"

#include <cmath>
#include <limits>

#include "runtime/text/identifiers.h"
#include "runtime/text/string_methods.h"

namespace {
ConversionMemberCall member_call = nullptr;

ScriptValue call_member(const ScriptValue& target, uint32_t member) {
    if (!member_call) return undefined_value;
    return member_call(target, predefined_identifier(member));
}

// C++ leaves float-to-int conversion undefined out of range; the script
// language saturates instead, and reads NaN as 0.
int32_t truncate_float(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}
}  // namespace

void set_conversion_member_call(ConversionMemberCall call) { member_call = call; }

int32_t value_to_i(const ScriptValue& value) {
    if (value.is_null()) return 0;
    if (value.is_int()) return value.int_bits();
    if (value.is_float()) return truncate_float(value.float_bits());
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
