// The control-flow half of checking a code unit read from outside: along
// every path through every function, try records, scope entries and the
// value stack stay balanced, nothing is popped that was not pushed, and
// control reaches a return or a raise. The operand half is code_verifier.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/code/code_records.h"

struct Code;

// One entry of the table the machine consults when a pop_return takes its
// position from a value computed at run time (a switch's case map): the
// return may go to a target only when both carry the same class.
struct ReturnClass {
  uint32_t position;
  uint32_t klass;  // RETURN_CLASS_OF_POP set: the pop_return at position, else a target
};
constexpr uint32_t RETURN_CLASS_OF_POP = 0x80000000u;

struct FlowResult {
  // The frame size each instruction runs with; -1 where nothing reaches it.
  std::vector<int32_t> frame_of;
  // Sorted by position; empty when every pop_return is resolved statically.
  std::vector<ReturnClass> return_classes;
};

// False when some path can unbalance the machine. `starts` marks the first
// word of every instruction (the unit decodes).
bool check_flow(const Code& code, const std::vector<bool>& starts, FlowResult* result);

// Whether a pop_return at `from` may continue at the position held in
// `target` (an Int for a legal one). Units without a table are trusted.
bool dynamic_return_allowed(const Code& code, uint32_t from, bool target_is_int, int32_t target);
