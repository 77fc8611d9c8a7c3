// The records a code unit keeps about its scopes, functions, classes,
// handlers and lines. Positions count 16-bit words from the unit's first word.
#pragma once
#include <cstdint>

struct ScopeRecord {
  uint32_t position = 0;  // for a function: its entry point
  uint8_t kind = 0;
  uint8_t flags = 0;            // bit 1: takes a variable argument list
  uint16_t variable_names = 0;  // identifier index of the first variable's name
  uint16_t variable_count = 0;
  uint16_t register_offset = 0;
};

// What a method whose whole body returns one comparison of `this` with its
// one parameter compares (runtime/vm/comparison_method.h).
struct ComparisonShape {
  uint8_t test = 0;               // OP_TEST_LESS or OP_TEST_EQUAL; 0: not such a method
  bool parameter_first = false;   // the parameter is the left operand
  bool result_when_holds = true;  // what it returns when the test holds (false for `>=`, `!=`)
};

struct FunctionRecord : ScopeRecord {
  uint16_t generator_data = 0;
  uint16_t frame_size = 0;
  uint16_t name = 0;
  uint8_t min_params = 0;
  uint8_t max_params = 0;
  // What a call may decide without entering the function, read from its
  // words once when the unit is finished (Code::finish); not serialised.
  ComparisonShape comparison;
  uint8_t returns_constant = 0;
};

struct ClassRecord : ScopeRecord {
  uint16_t instance_variable_count = 0;
  uint16_t instance_variable_names = 0;
  uint16_t generator_data = 0;  // identifier index of the class's name (0: unnamed)
  uint8_t base_count = 0;
};

struct HandlerRecord {
  uint32_t catch_position = 0;
  uint32_t finally_position = 0;
  uint32_t end_position = 0;
};

struct LineRecord {
  uint32_t position = 0;
  uint16_t line = 0;
};

struct ImplicitRecord {
  uint16_t identifier = 0;
  uint16_t line = 0;
};
