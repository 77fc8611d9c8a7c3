/*
 * Converts any value to an Int, a Float or text. Null, numbers and strings convert natively, and
 * the constants do too for text. Every other value converts by calling its to_i, to_f or to_s
 * member through the hook the machine installs. Without a hook those calls give undefined, so such
 * values become 0, 0.0 or null.
 */
#include "runtime/value_text.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/identifiers.h"
#include "runtime/string_methods.h"
#include "runtime/string_value.h"

namespace {
ConversionMemberCall member_call = nullptr;

// The member's predefined number is turned into its identifier before the call.
ScriptValue call_member(const ScriptValue& target, uint32_t member) {
    if (!member_call) return undefined_value;
    return member_call(target, predefined_identifier(member));
}

// C++ leaves float-to-int conversion undefined out of range; the script
// language saturates instead, and reads NaN as 0.
int32_t truncate_float(float f) {
    if (std::isnan(f)) return 0;
    // 2147483648 is 2^31, one past INT32_MAX and exact as a float; for example, 3e9f gives
    // INT32_MAX and -7.9f gives -7.
    if (f >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

ScriptValue constant_text(const char* text) { return ScriptString::from_literal(text); }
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
    // An Int converts to double exactly.
    if (value.is_int()) return value.int_bits();
    if (value.is_float()) return value.float_bits();
    if (value.is_string()) return string_members::to_f(value).as_float();
    return call_member(value, ID_TO_F).as_float();
}

ScriptValue value_to_s(const ScriptValue& value) {
    char buffer[32];
    switch (value.type()) {
    case TYPE_NULL: return constant_text("null");
    case TYPE_UNDEFINED: return constant_text("undefined");
    case TYPE_FALSE: return constant_text("false");
    case TYPE_TRUE: return constant_text("true");
    case TYPE_INT:
        // 32 bytes hold any int printed with %d, which is at most 11 characters.
        std::snprintf(buffer, sizeof buffer, "%d", value.int_bits());
        return ScriptString::make(buffer);
    case TYPE_FLOAT:
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value.float_bits()));
        return ScriptString::make(buffer);
    default: break;
    }
    if (value.is_string()) return value;
    // Any answer that is not a string, undefined included, becomes null.
    ScriptValue text = call_member(value, ID_TO_S);
    return text.is_string() ? text : null_value;
}

std::string value_text(const ScriptValue& value) {
    ScriptValue text = value_to_s(value);
    if (text.is_null()) return "null";
    return std::string(string_view_of(text));
}
