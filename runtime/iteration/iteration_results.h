// The results of one iteration step (`block_first`, `block_next`): the
// iterator to continue with, then the loop values. The machine delivers them
// as a call's results; native callers read them here.
#pragma once
#include "runtime/core/value.h"

struct IterationResults {
  ScriptValue values[3];
  int count = 0;

  IterationResults() = default;
  IterationResults(const ScriptValue& a, const ScriptValue& b) : values{a, b, null_value}, count(2) {}
  IterationResults(const ScriptValue& a, const ScriptValue& b, const ScriptValue& c) : values{a, b, c}, count(3) {}

  const ScriptValue& iterator() const { return values[0]; }
  const ScriptValue& operator[](int i) const { return values[i]; }
};
