// The integer, float and text conversions of any value, as the formatter and
// message builders need them. Plain data (null, booleans, numbers, strings)
// converts here; every other value answers through its "to_i", "to_f" or
// "to_s" member, which only the virtual machine can call, so that call goes
// through a hook the machine installs.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/value.h"

// Calls `member` (an identifier) on `target` with no arguments and gives its
// first result; undefined when the value has no such member or the call
// raised (the exception stays pending on the current interpreter).
using ConversionMemberCall = ScriptValue (*)(const ScriptValue& target, const ScriptValue& member);

// Installs the machine's member call; null removes it, after which objects
// convert as if their members gave nothing (0, 0.0, null).
void set_conversion_member_call(ConversionMemberCall call);

// null 0, Int as is, Float truncated toward zero, strings by String's "to_i",
// otherwise the Int result of the value's "to_i" member (0 if not an Int).
int32_t value_to_i(const ScriptValue& value);
// null 0, Int and Float as numbers, strings by String's "to_f", otherwise the
// Float result of the value's "to_f" member (0 if not a Float).
double value_to_f(const ScriptValue& value);
// The value's text: the names of the constants, "%d" for Int, "%g" for Float,
// strings as themselves, otherwise the string result of its "to_s" member,
// or null when that result is not a string.
ScriptValue value_to_s(const ScriptValue& value);
// value_to_s as bytes; a null result reads as "null".
std::string value_text(const ScriptValue& value);
