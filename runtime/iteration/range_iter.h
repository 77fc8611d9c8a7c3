// The iterators of integer and character ranges. Both advance in place, so
// two loops sharing one iterator interleave.
#pragma once
#include <cstdint>

#include "runtime/core/builtin_records.h"
#include "runtime/iteration/iteration_results.h"
#include "runtime/core/script_object.h"

struct IntRangeIter : ScriptObject {
  // 64 bits: a range ending at the largest Int has its end one past it.
  int64_t current = 0;
  int64_t end = 0;  // exclusive

  static const OpsTable ops;

  // (this iterator, current) and current moves on; (null, null) at the end.
  IterationResults block_next();
};

struct ChRangeIter : ScriptObject {
  ScriptValue current;
  ScriptValue end;  // inclusive
  bool finished = false;

  static const OpsTable ops;

  IterationResults block_next();
};

IntRangeIter* int_range_iter_of(const ScriptValue& value);
ChRangeIter* ch_range_iter_of(const ScriptValue& value);

ScriptValue new_int_range_iter(int64_t begin, int64_t end);
ScriptValue new_ch_range_iter(const ScriptValue& first, const ScriptValue& last);
