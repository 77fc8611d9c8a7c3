// The block-iteration protocol as native code drives it: `block_first` on the
// iterable, then `block_next` on the iterator until it is false, and
// `block_break` when a loop is left while its iterator is alive. Arrays and
// maps (and their iterators) are walked natively without any message.
//
//   ForEach1 loop;
//   bool ok;
//   loop.start(value, ok);
//   for (bool first = true; loop.next(first); first = false) use(loop.value);
//   loop.finish();
#pragma once
#include "runtime/core/value.h"

// Sends block_first (first step) or block_next to `target` expecting
// `count` results into out[0..count); a missing member raises the
// missing-member error and leaves the results undefined.
void send_iteration_step(const ScriptValue& target, bool first, ScriptValue* out, int count);

// Sends block_break to a live iterator that has it; a missing member is not
// an error.
void call_block_break(const ScriptValue& iterator);

// One loop value per step; arrays and array iterators on the fast path.
struct ForEach1 {
  ScriptValue target;
  ScriptValue value;
  ScriptValue fast;  // an ArrayIter, or null

  void start(const ScriptValue& iterable, bool& ok);
  void start_array(const ScriptValue& array, bool& ok);
  bool next(bool first);
  void finish();
};

// Two loop values (key and value); maps and map iterators on the fast path.
struct ForEach2 {
  ScriptValue target;
  ScriptValue key;
  ScriptValue value;
  ScriptValue fast;  // a MapIter, or null

  void start(const ScriptValue& iterable, bool& ok);
  void start_map(const ScriptValue& map, bool& ok);
  bool next(bool first);
  void finish();
};

// Three loop values, always through the messages.
struct ForEach3 {
  ScriptValue target;
  ScriptValue values[3];

  void start(const ScriptValue& iterable, bool& ok);
  bool next(bool first);
  void finish();
};
