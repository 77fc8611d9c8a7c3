// The string side of character ranges: membership and stepping by character
// code, in the order of the platform's character-code library (shorter codes
// first, then bytewise unsigned).
#pragma once
#include "runtime/core/value.h"

// start <= text <= end by character-code order.
bool ch_range_contains(const ScriptValue& start, const ScriptValue& end, const ScriptValue& text);

// One step of a range walk: false when `current` has passed `end` (the walk is
// over and `current` is left alone); otherwise `yielded` receives the current
// string and `current` becomes the string of the next character code.
bool ch_range_step(ScriptValue& current, const ScriptValue& end, ScriptValue& yielded);
