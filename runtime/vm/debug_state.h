// The Debug state as the machine sees it: whether debugging is enabled and
// which hook kinds are armed.
#pragma once
#include <cstdint>

struct DebugState {
  int32_t redefine_count = 0;
  int32_t enable_count = 0;
  int32_t hook_mask = 0;
  int32_t saved_mask = 0;
  int32_t step_state = 1;
  int32_t step_depth = 0;
  int32_t compile_debug = 0;
};

DebugState& debug_state();
inline bool debug_enabled() { return debug_state().enable_count != 0; }
inline const int32_t* debug_hook_mask() { return &debug_state().hook_mask; }
