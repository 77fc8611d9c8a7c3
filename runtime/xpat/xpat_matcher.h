// The xpat matcher: a backtracking search over an element's state graph on
// an executor's input, with a memo of successful runs, parse trees built on
// the tree stack and named captures.
#pragma once
#include "runtime/core/value.h"
#include "runtime/xpat/xpat_executor.h"

struct Element;

// Runs the element from the current position. On success the input and the
// tree stack are where the first path to the end left them; on failure both
// are as they were.
bool run_pattern(Executor& executor, const ScriptValue& element);

// Tests one element that is not structural against the input here.
bool test_element(Executor& executor, const Element& element);

// `Executor.match`: searches forward from the position for the pattern
// (any value `to_element` converts); sets the prefix and match span.
bool executor_match(Executor& executor, const ScriptValue& pattern);

// `Executor.parse`: the pattern once, here.
bool executor_parse(Executor& executor, const ScriptValue& pattern);
