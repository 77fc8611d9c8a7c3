// Native loops over any iterable value, as `assign` and `append` use them:
// arrays, Values, maps and their iterators are walked directly, everything
// else through the iteration hooks. The callback answers false to stop.
#pragma once
#include "runtime/library/container_hooks.h"

// One loop value per step (an array's elements, a map's keys...).
void for_each_value(const ScriptValue& iterable, ValueSink sink, void* context);
// Two loop values per step (a map's keys and values; an array's elements
// with undefined).
void for_each_pair(const ScriptValue& iterable, PairSink sink, void* context);

template <class F>
void each_value_of(const ScriptValue& iterable, F&& f) {
  for_each_value(
      iterable, [](void* c, const ScriptValue& v) { return (*static_cast<F*>(c))(v); }, &f);
}
template <class F>
void each_pair_of(const ScriptValue& iterable, F&& f) {
  for_each_pair(
      iterable, [](void* c, const ScriptValue& k, const ScriptValue& v) { return (*static_cast<F*>(c))(k, v); }, &f);
}
