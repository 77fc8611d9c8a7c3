// Methods whose whole body returns one comparison of `this` with their one
// parameter, as Int's and Float's keyed operators are (`op_lt#Int` returns
// `this < v`). A call of one on two numbers is decided where it is made,
// with no frame: the comparison cannot raise or run script code, so only
// the result could show, and it is the same.
#pragma once
#include "runtime/code/code_records.h"

struct Code;

// The shape of a function's code in its unit, or one whose test is 0.
ComparisonShape comparison_shape_of(const Code* unit, const FunctionRecord* f);
