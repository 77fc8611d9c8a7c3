#include "runtime/library/random_generator.h"

namespace {
int32_t shared_state = RANDOM_INITIAL_STATE;
}

// The multiply keeps only its low 32 bits and the quotient is added rather
// than used as a Schrage correction; the sum is masked to 31 bits. Unsigned
// arithmetic gives the wrap-around without overflow.
int32_t random_step(int32_t state) {
  uint32_t s = static_cast<uint32_t>(state);
  uint32_t t = s * 16807u + static_cast<uint32_t>(state / 127773);
  return static_cast<int32_t>(t & 0x7FFFFFFFu);
}

// The scaling is done in double and rounded once, so states from 2^31 - 64
// up round to exactly 1.0.
float random_value_of(int32_t state) { return static_cast<float>(static_cast<double>(state) * 0x1p-31); }

float random_next() {
  shared_state = random_step(shared_state);
  return random_value_of(shared_state);
}

// The interpolation runs in extended precision and is rounded once, so equal
// ends give that end exactly.
float random_next_in(float a, float b) {
  long double r = random_next();
  long double la = a;
  return static_cast<float>(la + r * (static_cast<long double>(b) - la));
}

int32_t random_state() { return shared_state; }
void set_random_state(int32_t state) { shared_state = state; }
