/*
 * Tests ScriptValue itself: its truth rule, raw identity, how Int and Float keep their 32-bit
 * payloads, and how copies, moves, take and self-assignment change reference counts. It also
 * covers the destroy-then-sweep lifetime of objects, the chained Values cells, PodArray growth and
 * the empty-storage sentinel. The counting tests run on MemoryTest's object table, with TestNode
 * counters reset before each test.
 */
#include <cmath>
#include <limits>

#include "memory_fixture.h"
#include "runtime/core/pod_array.h"
#include "runtime/library/values.h"

namespace {

TEST(ScriptValue, TruthFollowsTheWholeTagWord) {
  struct Case {
    ScriptValue value;
    bool truthy;
  };
  // Only null, undefined and false are falsy here; Int 0, Float 0.0 and the empty string are all
  // truthy.
  const Case cases[] = {
      {null_value, false},
      {undefined_value, false},
      {ScriptValue::from_bool(false), false},
      {ScriptValue::from_bool(true), true},
      {ScriptValue::from_int(0), true},
      {ScriptValue::from_float(0.0f), true},
      {empty_string, true},
  };
  // The tag is streamed with a failure so the case that failed can be told apart.
  for (const Case& c : cases) EXPECT_EQ(c.value.truthy(), c.truthy) << c.value.tag;
}

TEST(ScriptValue, IdentityComparesTypeAndWholePayload) {
  EXPECT_TRUE(ScriptValue::raw_equal(ScriptValue::from_int(7), ScriptValue::from_int(7)));
  EXPECT_FALSE(ScriptValue::raw_equal(ScriptValue::from_int(7), ScriptValue::from_int(8)));
  // Same bits, different type.
  EXPECT_FALSE(ScriptValue::raw_equal(ScriptValue::from_int(0), ScriptValue::from_float(0.0f)));
  // -0.0 and 0.0 differ in their bits.
  EXPECT_FALSE(ScriptValue::raw_equal(ScriptValue::from_float(-0.0f), ScriptValue::from_float(0.0f)));
  // Extra tag bits above the type do not take part.
  EXPECT_TRUE(ScriptValue::raw_equal(ScriptValue::make_bits(TYPE_SMALL_STRING | (1 << 6), 'a'),
                                     ScriptValue::make_bits(TYPE_SMALL_STRING | (2 << 6), 'a')));
}

TEST(ScriptValue, IntAndFloatKeepTheir32BitsAndAccessorsFallBack) {
  ScriptValue i = ScriptValue::from_int(std::numeric_limits<int32_t>::min());
  EXPECT_EQ(i.as_int(), std::numeric_limits<int32_t>::min());
  // The minimum int is stored as the plain 32-bit pattern 0x80000000, with nothing set above it.
  EXPECT_EQ(i.payload, 0x80000000u);  // no sign extension into the high word
  ScriptValue f = ScriptValue::from_float(1.5f);
  EXPECT_EQ(f.as_float(), 1.5f);
  // Reading with the other type's accessor gives zero, not the stored bits read as the other type.
  EXPECT_EQ(f.as_int(), 0);
  EXPECT_EQ(i.as_float(), 0.0f);
  EXPECT_TRUE(std::isnan(ScriptValue::from_float(NAN).as_float()));
}

class ValueCounting : public MemoryTest {
 protected:
  void SetUp() override {
    MemoryTest::SetUp();
    TestNode::reset_counters();
  }
};

TEST_F(ValueCounting, CopiesCountAndMovesDoNot) {
  ScriptValue a = TestNode::make();
  ObjectHeader* o = a.object();
  EXPECT_EQ(o->count, 1);
  {
    ScriptValue b = a;
    EXPECT_EQ(o->count, 2);
    // Moving hands over the reference and leaves b null. take does the same from c to d, so the
    // count stays 2 until the scope ends.
    ScriptValue c = std::move(b);
    EXPECT_EQ(o->count, 2);
    EXPECT_TRUE(b.is_null());
    ScriptValue d;
    d.take(c);
    EXPECT_EQ(o->count, 2);
  }
  EXPECT_EQ(o->count, 1);
}

TEST_F(ValueCounting, AssigningAValueToItselfKeepsItAlive) {
  ScriptValue a = TestNode::make();
  ObjectHeader* o = a.object();
  ScriptValue& alias = a;
  // Assigning through an alias of itself must not let the count reach zero in between: it stays 1
  // and the object is not marked as being destroyed.
  a = alias;
  EXPECT_EQ(o->count, 1);
  EXPECT_FALSE(o->being_destroyed());
  a.assign(alias);
  EXPECT_EQ(o->count, 1);
}

TEST_F(ValueCounting, DroppingTheLastReferenceDestroysAndTheSweepFrees) {
  ScriptValue a = TestNode::make();
  ObjectHeader* o = a.object();
  // Dropping the last reference marks the object as being destroyed and adds it to the pending
  // count; memory is freed only by the next sweep.
  a.reset();
  EXPECT_TRUE(o->being_destroyed());
  EXPECT_EQ(table().pending(), 1);
  EXPECT_EQ(TestNode::freed, 0);
  table().collect_young();
  EXPECT_EQ(TestNode::freed, 1);
  EXPECT_EQ(table().object_count(), 0u);
}

TEST_F(ValueCounting, ReleasingAnObjectReleasesWhatItHolds) {
  ScriptValue parent = TestNode::make(1);
  ScriptValue child = TestNode::make(2);
  TestNode::of(parent)->left = child;
  ObjectHeader* c = child.object();
  // The parent's field still holds one count, so the child lives until the parent's release drops
  // that count to zero.
  child.reset();
  EXPECT_EQ(c->count, 1);
  parent.reset();
  EXPECT_TRUE(c->being_destroyed());
}

TEST_F(ValueCounting, ValuesListsChainThroughTheirTails) {
  // Two cells: the first holds 1 with the second as its tail, and the second holds 2 with an
  // undefined tail that ends the list.
  ScriptValue list = make_values2(ScriptValue::from_int(1), ScriptValue::from_int(2));
  EXPECT_EQ(list.type(), TYPE_VALUES);
  auto* first = static_cast<Values*>(list.object());
  EXPECT_EQ(first->head.as_int(), 1);
  ASSERT_EQ(first->tail.type(), TYPE_VALUES);
  auto* second = static_cast<Values*>(first->tail.object());
  EXPECT_EQ(second->head.as_int(), 2);
  EXPECT_TRUE(second->tail.is_undefined());
  list.reset();
  table().collect_young();
  EXPECT_EQ(table().object_count(), 0u);
}

TEST_F(ValueCounting, PodArrayGrowsByHalfItsCapacityPlusTwo) {
  PodArray a;
  a.init(sizeof(int32_t), 0);
  for (int32_t i = 0; i < 4; ++i) a.push_back(&i);
  EXPECT_EQ(a.capacity, 4);  // 1, then 1 + 0 + 1 + 2
  PodArray b;
  b.init(sizeof(int32_t), 4);
  EXPECT_EQ(b.capacity, 4);
  int32_t v = 5;
  b.push_back(&v);
  EXPECT_EQ(b.capacity, 9);  // count 4 + capacity/2 2 + n 1 + 2
  EXPECT_EQ(b.count, 5);
  EXPECT_EQ(b.as<int32_t>()[4], 5);
  // Pushing one of its own records while growing must copy it first.
  PodArray c;
  c.init(sizeof(int32_t), 1);
  c.as<int32_t>()[0] = 42;
  // Twenty pushes force several reallocations, each from a record that lives inside the array;
  // every slot must still read 42.
  for (int k = 0; k < 20; ++k) c.push_back(c.at(0));
  for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(c.as<int32_t>()[i], 42);
  a.release();
  b.release();
  c.release();
  // release leaves the array empty, with count and capacity both 0.
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.capacity, 0);
}

TEST(EmptyStorage, TheSentinelIsNeverFreed) {
  // The sentinel is one shared address, and container_free has to recognise it and skip it for any
  // size it is given.
  void* s = empty_storage_sentinel();
  container_free(s, 64);  // must not reach runtime_free (no runtime is open here)
  EXPECT_EQ(s, empty_storage_sentinel());
}

}  // namespace
