// Methods whose whole body returns one comparison of `this` with their one
// parameter, as Int's and Float's keyed operators are (`op_lt#Int` returns
// `this < v`). A call of one on two numbers is decided where it is made,
// with no frame: the comparison cannot raise or run script code, so only
// the result could show, and it is the same.
#pragma once
#include <cstdint>

struct Method;

// What such a method compares, found when it is made.
struct ComparisonShape {
  uint8_t test = 0;               // OP_TEST_LESS or OP_TEST_EQUAL; 0: not such a method
  bool parameter_first = false;   // the parameter is the left operand
  bool result_when_holds = true;  // what it returns when the test holds (false for `>=`, `!=`)
};

// The shape of a Method's code, or one whose test is 0.
ComparisonShape comparison_shape_of(const Method* m);
