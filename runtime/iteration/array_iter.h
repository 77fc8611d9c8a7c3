// ArrayIter: walks an array forwards or backwards, reading the array's length
// afresh at every step so that growing or shrinking the array under it never
// reads freed storage.
#pragma once
#include "runtime/library/array.h"
#include "runtime/iteration/iteration_results.h"
#include "runtime/core/script_object.h"

extern HostClassRecord class_record_ArrayIter;

struct ArrayIter : ScriptObject {
  ScriptValue array;
  ValueArray* elements = nullptr;
  uint32_t position = 0;
  bool reverse = false;

  static const OpsTable ops;

  // The next element into `out`; at the end, out becomes null and the
  // answer is false. The step that finds the end does not advance, so the
  // walk ends as soon as the position passes the current length, whatever
  // happened to the array. Inline: every step of a block loop over an
  // array comes here.
  bool step(ScriptValue& out) {
    if (!elements || position >= uint32_t(elements->count)) {
      out.reset();
      return false;
    }
    uint32_t p = ++position;
    out = reverse ? (*elements)[elements->count - int32_t(p)] : (*elements)[int32_t(p) - 1];
    return true;
  }
  // (this iterator, element), or (null, null) at the end.
  IterationResults block_next();
  // The same into out[0] and out[1]; answers 2.
  int block_next_into(ScriptValue* out) {
    if (step(out[1]))
      out[0] = ScriptValue::from_object(this);
    else
      out[0].reset();
    return 2;
  }
};

inline ArrayIter* array_iter_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ArrayIter::ops) return nullptr;
  return static_cast<ArrayIter*>(value.object());
}
ScriptValue new_array_iter(const ScriptValue& array, bool reverse);
