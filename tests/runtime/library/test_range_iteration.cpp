/*
 * Tests the native for-each loops and ZipIter. A loop is driven as start, then next with first
 * true on the first step only, then finish. start reports through ok whether the value can be
 * looped. Objects of a script class are driven by block_first, block_next and, when the loop is
 * left early, block_break. A Probe counts these messages through native functions bound to that
 * class. Arrays and maps are looped here too.
 */
#include "range_fixture.h"
#include "runtime/library/array.h"
#include "runtime/bind/bind.h"
#include "runtime/iteration/for_each.h"
#include "runtime/library/map.h"
#include "runtime/iteration/range.h"
#include "runtime/library/values.h"
#include "runtime/iteration/zip_iter.h"
#include "values_ints.h"

namespace {

using Iteration = RangeTest;

ScriptValue ints(std::initializer_list<int32_t> values) {
  ScriptValue a = new_array(0);
  for (int32_t v : values) array_of(a)->push_back(ScriptValue::from_int(v));
  return a;
}

// The loop values a zip yields, each as a list of Ints.
std::vector<std::vector<int32_t>> zipped(const ScriptValue& zip) {
  // The cap of 20 values keeps a zip that never ends from hanging the test.
  std::vector<std::vector<int32_t>> out;
  ForEach1 loop;
  bool ok;
  loop.start(zip, ok);
  for (bool first = true; loop.next(first) && out.size() < 20; first = false) out.push_back(values_ints(loop.value));
  loop.finish();
  return out;
}

TEST_F(Iteration, ZipStopsWithItsShortestIterable) {
  // Zipping three Ints with two stops after two steps.
  ScriptValue zip = construct(class_record_ZipIter, {ints({1, 2, 3}), ints({4, 5})});
  ASSERT_NE(zip_iter_of(zip), nullptr);
  EXPECT_EQ(zipped(zip), (std::vector<std::vector<int32_t>>{{1, 4}, {2, 5}}));
}

// Each map step yields a key and a value, and both are spliced flat after the array's value: 1
// with 10:100 gives {1, 10, 100}.
TEST_F(Iteration, ZipSplicesTheMultipleValuesOfTheLastIterable) {
  ScriptValue map = new_map();
  map_of(map)->insert(I(10), I(100));
  map_of(map)->insert(I(20), I(200));
  ScriptValue zip = construct(class_record_ZipIter, {ints({1, 2, 3}), map});
  EXPECT_EQ(zipped(zip), (std::vector<std::vector<int32_t>>{{1, 10, 100}, {2, 20, 200}}));
}

TEST_F(Iteration, ZipOverRangesAndWithNothing) {
  ScriptValue zip = construct(class_record_ZipIter, {new_int_range(1, 3, RANGE_CLOSED), ints({7, 8, 9, 10})});
  EXPECT_EQ(zipped(zip), (std::vector<std::vector<int32_t>>{{1, 7}, {2, 8}, {3, 9}}));
  // With no iterables, block_first ends at once with a null iterator.
  ScriptValue empty = construct(class_record_ZipIter, {});
  std::vector<ScriptValue> step = send_n(empty, "block_first", 2);
  EXPECT_TRUE(step[0].is_null());
  EXPECT_TRUE(zipped(empty).empty());
}

// An iterable script object that counts the messages it receives.
struct Probe {
  // Counts of the block_first, block_next and block_break messages received.
  int first = 0, next = 0, breaks = 0;
};
// The bound functions get only their call arguments, so they reach the counts through this
// pointer. Each test must point it at a live Probe and reset it afterwards.
Probe* probe_state = nullptr;

// Starts the iteration with self as the iterator and 1 as the value.
void probe_first(NativeCallArgs* a) {
  ++probe_state->first;
  binding::deliver_results(a->interpreter, {a->self, ScriptValue::from_int(1)});
}
void probe_next(NativeCallArgs* a) {
  ++probe_state->next;
  // The nth block_next yields n + 1 while n < 3, so the calls give 2, then 3, then a null iterator
  // whose value the loop ignores: three values and three next sends.
  bool more = probe_state->next < 3;
  binding::deliver_results(a->interpreter, {more ? a->self : null_value, ScriptValue::from_int(probe_state->next + 1)});
}
void probe_break(NativeCallArgs*) { ++probe_state->breaks; }

// A plain instance does not keep its class alive: the caller holds it.
ScriptValue probe_class() {
  ScriptValue klass = new_class(nullptr);
  bind_raw<probe_first>(Class::of(klass), "block_first");
  bind_raw<probe_next>(Class::of(klass), "block_next");
  bind_raw<probe_break>(Class::of(klass), "block_break");
  return klass;
}

TEST_F(Iteration, NativeLoopsSendTheProtocolMessages) {
  Probe probe;
  probe_state = &probe;
  ScriptValue klass = probe_class();
  ScriptValue object = new_script_instance(Class::of(klass));
  std::vector<int32_t> seen;
  ForEach1 loop;
  bool ok;
  loop.start(object, ok);
  EXPECT_TRUE(ok);
  for (bool first = true; loop.next(first); first = false) seen.push_back(loop.value.as_int());
  EXPECT_EQ(pending_key(), "");
  loop.finish();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(probe.first, 1);
  EXPECT_EQ(probe.next, 3);
  EXPECT_EQ(probe.breaks, 0);  // the iterator ended by itself

  // This loop is left after one value, while the iterator is still live, so finish must send
  // block_break once.
  Probe early;
  probe_state = &early;
  ForEach1 left;
  left.start(object, ok);
  ASSERT_TRUE(left.next(true));
  left.finish();
  EXPECT_EQ(early.first, 1);
  EXPECT_EQ(early.breaks, 1);
  // Reset so no later code reaches the Probe locals after this test.
  probe_state = nullptr;
}

TEST_F(Iteration, NativeLoopsWalkArraysAndMapsDirectly) {
  ForEach1 loop;
  bool ok;
  loop.start(ints({4, 5}), ok);
  std::vector<int32_t> seen;
  for (bool first = true; loop.next(first); first = false) seen.push_back(loop.value.as_int());
  loop.finish();
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 5}));

  ScriptValue map = new_map();
  map_of(map)->insert(S("k"), I(9));
  ForEach2 pairs;
  pairs.start(map, ok);
  ASSERT_TRUE(pairs.next(true));
  EXPECT_EQ(std::string(string_chars(pairs.key)), "k");
  EXPECT_EQ(pairs.value.as_int(), 9);
  EXPECT_FALSE(pairs.next(false));
  pairs.finish();

  ForEach1 none;
  // Null cannot be looped, so ok is false; finish is still called to close the loop.
  none.start(null_value, ok);
  EXPECT_FALSE(ok);
  none.finish();
}

// A Float has no block_first: the first next fails and raises XRE1015. Once the error is cleared,
// finish must raise nothing further.
TEST_F(Iteration, AMissingBlockFirstRaises) {
  ForEach3 loop;
  bool ok;
  loop.start(F(5.0f), ok);
  EXPECT_FALSE(loop.next(true));
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  loop.finish();
  EXPECT_EQ(pending_key(), "");
}

}  // namespace
