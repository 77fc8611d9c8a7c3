// ZipIter ("zip" in scripts): walks several iterables in step and yields one
// Values per step holding a value of each, in the order the iterables were
// given. The first step replaces each held iterable by its iterator.
#pragma once
#include "runtime/core/builtin_records.h"
#include "runtime/iteration/iteration_results.h"
#include "runtime/core/script_object.h"

struct ZipIter : ScriptObject {
  ScriptValue iterators;  // an Array

  static const OpsTable ops;

  // One step with block_first (first) or block_next sent to every held
  // value: (this, the Values) or (null, null) once any of them has ended.
  IterationResults step(bool first);
  // block_break to every held iterator that has it.
  void block_break();
};

ZipIter* zip_iter_of(const ScriptValue& value);
// A zip over `values` (an Array, kept as given).
ScriptValue new_zip_iter(const ScriptValue& values);
