/*
 * Hands out one function-local DebugState, built on first call.
 */
#include "runtime/vm/debug_state.h"

DebugState& debug_state() {
  static DebugState state;
  return state;
}
