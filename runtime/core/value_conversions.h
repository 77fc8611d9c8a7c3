// The integer and float conversions of any value, as the formatter needs
// them. Plain data (null, numbers, strings) converts here; every other value
// answers through its "to_i" or "to_f" member, which only the virtual machine
// can call, so that call goes through a hook the machine installs. (Text goes
// through write_text_of and the containers' "to_s" hook.)
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

// Calls `member` (an identifier) on `target` with no arguments and gives its
// first result; undefined when the value has no such member or the call
// raised (the exception stays pending on the current interpreter).
using ConversionMemberCall = ScriptValue (*)(const ScriptValue& target, const ScriptValue& member);

// Installs the machine's member call; null removes it, after which objects
// convert as if their members gave nothing (0 and 0.0).
void set_conversion_member_call(ConversionMemberCall call);

// The one Float-to-Int conversion of the runtime: truncation toward zero,
// and the smallest Int for NaN and anything outside the Int range, as the
// hardware's conversion gives.
int32_t float_to_int(float f);

// null 0, Int as is, Float by float_to_int, strings by String's "to_i",
// otherwise the Int result of the value's "to_i" member (0 if not an Int).
int32_t value_to_i(const ScriptValue& value);
// null 0, Int and Float as numbers, strings by String's "to_f", otherwise the
// Float result of the value's "to_f" member (0 if not a Float).
double value_to_f(const ScriptValue& value);
