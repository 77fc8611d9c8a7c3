// How far apart two names are, for "did you mean" suggestions: insertions
// and deletions only.
#pragma once
#include <cstdint>

class ScriptValue;

// N - LCS(a, b), N being the longer length: the number of bytes of the longer
// text that are not part of a longest common subsequence.
uint32_t edit_distance(const char* a, uint32_t a_length, const char* b, uint32_t b_length);
uint32_t edit_distance_values(const ScriptValue& a, const ScriptValue& b);
