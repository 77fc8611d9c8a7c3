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
    // answer is false.
    bool step(ScriptValue& out);
    // (this iterator, element), or (null, null) at the end.
    IterationResults block_next();
    // The same into out[0] and out[1]; answers 2.
    int block_next_into(ScriptValue* out);
};

ArrayIter* array_iter_of(const ScriptValue& value);
ScriptValue new_array_iter(const ScriptValue& array, bool reverse);
