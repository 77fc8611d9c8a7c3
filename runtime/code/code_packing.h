// A compiled unit in the stored form of the builtin scripts: the value
// serialiser's bytes, LZSS-compressed.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/core/value.h"

// Empty, with the serialiser's error pending, when the unit cannot be
// written.
std::vector<uint8_t> pack_code_unit(const ScriptValue& code);
