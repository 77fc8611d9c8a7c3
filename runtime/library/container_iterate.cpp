/*
 * Walks iterables natively for library loops. Values chains go link by link, arrays and maps
 * through a fresh native iterator, array and map iterators in place, and anything else through the
 * container hooks' loops. native_iterator picks the iterator and step_iterator advances it. A
 * callback answering false ends the walk.
 */
#include "runtime/library/container_iterate.h"

#include "runtime/iteration/array_iter.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/library/values.h"

namespace {
// Walks an iterator object natively; false when the value is none.
bool step_iterator(const ScriptValue& iterator, ScriptValue& first, ScriptValue& second, bool& more) {
  if (ArrayIter* it = array_iter_of(iterator)) {
    more = it->step(first);
    second = undefined_value;
    return true;
  }
  if (MapIter* it = map_iter_of(iterator)) {
    more = it->step(first, second);
    return true;
  }
  return false;
}

// The iterator a native walk uses for arrays and maps, or null.
ScriptValue native_iterator(const ScriptValue& iterable) {
  // Only TYPE_ARRAY matches here, so a TreeNode is not walked natively and falls through to the
  // hooks.
  if (iterable.type() == TYPE_ARRAY) return new_array_iter(iterable, false);
  if (map_of(iterable)) return new_map_iter(iterable, MapIter::PAIRS);
  // An iterator passed in is stepped itself rather than copied, so the walk also advances it for
  // the caller.
  if (array_iter_of(iterable) || map_iter_of(iterable)) return iterable;
  return null_value;
}

// A loop over Values yields its heads; the chain is held link by link.
template <class Emit>
void walk_values(const ScriptValue& values, Emit emit) {
  for (ScriptValue link = values; link.type() == TYPE_VALUES;) {
    auto* v = static_cast<Values*>(link.object());
    if (!emit(v->head)) return;
    // The tail is copied out before link is overwritten, as link may hold the only reference to
    // the current link and, through it, to its tail.
    ScriptValue next = v->tail;
    link = next;
  }
}
}  // namespace

void for_each_value(const ScriptValue& iterable, ValueSink sink, void* context) {
  if (iterable.type() == TYPE_VALUES) {
    walk_values(iterable, [&](const ScriptValue& v) { return sink(context, v); });
    return;
  }
  ScriptValue iterator = native_iterator(iterable);
  if (iterator.is_null()) {
    container_hooks().for_each_1(iterable, sink, context);
    return;
  }
  ScriptValue first, second;
  bool more = false;
  while (step_iterator(iterator, first, second, more) && more)
    if (!sink(context, first)) return;
}

void for_each_pair(const ScriptValue& iterable, PairSink sink, void* context) {
  if (iterable.type() == TYPE_VALUES) {
    walk_values(iterable, [&](const ScriptValue& v) { return sink(context, v, undefined_value); });
    return;
  }
  ScriptValue iterator = native_iterator(iterable);
  if (iterator.is_null()) {
    container_hooks().for_each_2(iterable, sink, context);
    return;
  }
  ScriptValue first, second;
  bool more = false;
  while (step_iterator(iterator, first, second, more) && more)
    if (!sink(context, first, second)) return;
}
