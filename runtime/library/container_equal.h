// Element equality as Array and Values compare their elements: identity
// first, then the element's own "op_eq". Nested arrays and Values compare
// natively, each pair of them once per comparison, with a depth limit so that
// self-containing containers raise a RuntimeError instead of recursing
// without end.
#pragma once
#include "runtime/core/value.h"

constexpr int MAX_EQUAL_DEPTH = 200;

// False as soon as a comparison raised (the exception stays pending).
bool elements_equal(const ScriptValue& a, const ScriptValue& b);
bool arrays_equal(const ScriptValue& a, const ScriptValue& b);
bool values_lists_equal(const ScriptValue& a, const ScriptValue& b);
