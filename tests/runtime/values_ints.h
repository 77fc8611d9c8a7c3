// The Ints of a Values chain (the several results of a call, one value of a
// zip), for tests that compare them with a list.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/library/values.h"

// A String in the chain shows as -1, so that a chain holding one differs
// from any list of Ints a test expects.
inline std::vector<int32_t> values_ints(const ScriptValue& values) {
  std::vector<int32_t> out;
  for (ScriptValue cell = values; cell.type() == TYPE_VALUES;) {
    auto* v = static_cast<Values*>(cell.object());
    out.push_back(v->head.is_string() ? -1 : v->head.as_int());
    ScriptValue next = v->tail;
    cell = next;
  }
  return out;
}
