// Iterators over a list taken when the iteration starts: a class's members,
// a scope's variables, a class's bases and a call's arguments. Each step
// yields the iterator and the next `width` values of the list, so the walk
// never reads a member table that a loop body grows or rehashes.
#pragma once
#include "runtime/vm/native.h"
#include "runtime/core/script_object.h"

struct SnapshotIter : ScriptObject {
  ScriptValue items;  // an Array, `width` values per step
  int32_t width = 1;
  int32_t position = 0;
};

// A new iterator of the class registered for `record`, one of MembersIter,
// MembersIter2, InheritedClassesIter and ArgumentsIter.
ScriptValue new_snapshot_iter(HostClassRecord* record, const ScriptValue& items, int32_t width);
SnapshotIter* snapshot_iter_of(const ScriptValue& value);
// "block_next": (iterator, values...) or, at the end, (null, null).
void snapshot_block_next(NativeCallArgs* a);
