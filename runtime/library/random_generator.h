// The script library's pseudo-random generator: one process-wide state that
// only `random` and `random_range` advance. Scripts and peers depend on its
// exact sequence, so the step below must not be "corrected" to Park-Miller.
#pragma once
#include <cstdint>

// The state before the first draw.
constexpr int32_t RANDOM_INITIAL_STATE = 1;

// The state after one step from `state`.
int32_t random_step(int32_t state);
// The value in [0, 1] a state stands for.
float random_value_of(int32_t state);

// Advances the shared state and returns its value.
float random_next();
// One step scaled to [a, b] (or [b, a]).
float random_next_in(float a, float b);

// The shared state, for tests that need a known start.
int32_t random_state();
void set_random_state(int32_t state);
