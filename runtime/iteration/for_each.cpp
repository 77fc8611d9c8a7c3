/*
 * Drives the block-iteration protocol from native loops over one, two or three loop values. Each
 * ForEach type keeps a target and its loop values, and has to be used in a fixed order: start,
 * then next with first set only on the first call, then finish. Arrays and array iterators
 * (ForEach1) and maps and map iterators (ForEach2) are stepped natively through a `fast` iterator.
 * Anything else goes through message_step, which sends block_first or block_next and swaps the
 * returned iterator in as the next target. Finish sends block_break only on the message path.
 */
#include "runtime/iteration/for_each.h"

#include "runtime/iteration/array_iter.h"
#include "runtime/object/class.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/iteration/map_iter.h"

namespace {
// The member `name` of the value's class; false when it has none.
bool find_member_of(const ScriptValue& target, uint32_t name, ScriptValue& member) {
  Class* klass = class_of(target);
  if (!klass) return false;
  int32_t access;
  // The lookup reports a negative access when the class has no such member, so that sign alone
  // decides the answer; `member` is assigned in either case.
  member = *cached_lookup(klass->value(), predefined_identifier(name), &access);
  return access >= 0;
}

// A slow-path step: result 0 becomes the target, the rest the loop values.
bool message_step(ScriptValue& target, bool first, ScriptValue* values, int count) {
  ScriptValue results[4];
  // Asks for one result more than the loop needs, because the first result is the iterator to
  // continue with.
  send_iteration_step(target, first, results, count + 1);
  target = results[0];
  for (int i = 0; i < count; ++i) values[i] = results[i + 1];
  // A falsy returned iterator ends the loop; the loop values are still copied for that step.
  return target.truthy();
}
}  // namespace

void send_iteration_step(const ScriptValue& target, bool first, ScriptValue* out, int count) {
  // The first step asks the iterable for its iterator and each later step asks that iterator to
  // advance, so `first` must be true only once.
  uint32_t name = first ? ID_BLOCK_FIRST : ID_BLOCK_NEXT;
  ScriptValue member;
  if (!find_member_of(target, name, member)) {
    raise_missing_member(current_interpreter(), target, predefined_identifier(name));
    // Filling the results keeps callers from reading stale values after the error is raised.
    for (int i = 0; i < count; ++i) out[i] = undefined_value;
    return;
  }
  // The call is set up to expect exactly `count` results, which are then read from consecutive
  // registers starting at result_register.
  Interpreter* in = begin_call_n(count);
  in->frame->self = target;
  invoke_value(member, in);
  in->take_results();
  for (int i = 0; i < count; ++i) out[i] = in->reg(in->result_register + i);
}

void call_block_break(const ScriptValue& iterator) {
  // A loop that ran to its end holds the null or false iterator that its last step returned, so
  // block_break reaches only an iterator left alive by an early exit.
  if (!iterator.truthy()) return;
  ScriptValue member;
  if (!find_member_of(iterator, ID_BLOCK_BREAK, member)) return;
  Interpreter* in = begin_call_n(1);
  in->frame->self = iterator;
  invoke_value(member, in);
  in->take_results();
}

// --- ForEach1 ---------------------------------------------------------------------------

void ForEach1::start(const ScriptValue& iterable, bool& ok) {
  if (iterable.type() == TYPE_ARRAY) {
    start_array(iterable, ok);
    return;
  }
  target = iterable;
  value.reset();
  // An iterable that is itself an array iterator is stepped natively in place; any other value
  // goes through the messages.
  fast = array_iter_of(iterable) ? iterable : null_value;
  // A falsy iterable reports not ok, so the caller skips the loop entirely.
  ok = iterable.truthy();
}

void ForEach1::start_array(const ScriptValue& array, bool& ok) {
  target = array;
  value.reset();
  fast = new_array_iter(array, false);
  ok = true;
}

bool ForEach1::next(bool first) {
  if (fast.truthy()) {
    if (array_iter_of(fast)->step(value)) return true;
    // Dropping the container as soon as the native walk ends releases it before finish runs.
    target.reset();
    return false;
  }
  return message_step(target, first, &value, 1);
}

void ForEach1::finish() {
  // The fast path's target is the container, which has no break to hear.
  if (!fast.truthy()) call_block_break(target);
  target.reset();
  value.reset();
  fast.reset();
}

// --- ForEach2 ---------------------------------------------------------------------------

void ForEach2::start(const ScriptValue& iterable, bool& ok) {
  if (map_of(iterable)) {
    start_map(iterable, ok);
    return;
  }
  target = iterable;
  key.reset();
  value.reset();
  // A map iterator passed in is stepped natively and advances in place.
  fast = map_iter_of(iterable) ? iterable : null_value;
  ok = iterable.truthy();
}

void ForEach2::start_map(const ScriptValue& map, bool& ok) {
  target = map;
  key.reset();
  value.reset();
  fast = new_map_iter(map, MapIter::PAIRS);
  ok = true;
}

bool ForEach2::next(bool first) {
  if (fast.truthy()) {
    if (map_iter_of(fast)->step(key, value)) return true;
    target.reset();
    return false;
  }
  ScriptValue pair[2];
  bool more = message_step(target, first, pair, 2);
  // The pair is copied even on the final step, when `more` is false.
  key = pair[0];
  value = pair[1];
  return more;
}

void ForEach2::finish() {
  if (!fast.truthy()) call_block_break(target);
  target.reset();
  key.reset();
  value.reset();
  fast.reset();
}

// --- ForEach3 ---------------------------------------------------------------------------

void ForEach3::start(const ScriptValue& iterable, bool& ok) {
  target = iterable;
  for (ScriptValue& v : values) v.reset();
  ok = iterable.truthy();
}

bool ForEach3::next(bool first) { return message_step(target, first, values, 3); }

void ForEach3::finish() {
  call_block_break(target);
  target.reset();
  for (ScriptValue& v : values) v.reset();
}
