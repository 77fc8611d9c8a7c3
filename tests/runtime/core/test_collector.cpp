#include <vector>

#include "memory_fixture.h"

namespace {

class Collector : public MemoryTest {
 protected:
  void SetUp() override {
    MemoryTest::SetUp();
    TestNode::reset_counters();
  }
  void TearDown() override {
    TestNode::on_finalize = nullptr;
    MemoryTest::TearDown();
  }
};

TEST_F(Collector, TwoObjectsHoldingOnlyEachOtherSurviveGcAndGoAtFullGc) {
  {
    ScriptValue a = TestNode::make(1);
    ScriptValue b = TestNode::make(2);
    TestNode::of(a)->left = b;
    TestNode::of(b)->left = a;
  }
  table().collect_young();
  EXPECT_EQ(table().object_count(), 2u);
  EXPECT_EQ(TestNode::freed, 0);
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 0u);
  EXPECT_EQ(TestNode::freed, 2);
}

TEST_F(Collector, FullGcKeepsWhatIsHeldFromOutsideAndWhatItReaches) {
  ScriptValue root = TestNode::make(0);
  // A long chain registered in the order that makes naive passes slow, plus
  // a cycle hanging off its end.
  ScriptValue tail = root;
  std::vector<ObjectHeader*> chain;
  for (int i = 1; i <= 20000; ++i) {
    ScriptValue next = TestNode::make(i);
    TestNode::of(tail)->left = next;
    chain.push_back(next.object());
    tail = next;
  }
  TestNode::of(tail)->right = root;  // back to the root: one big cycle
  tail.reset();
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 20001u);
  EXPECT_EQ(TestNode::freed, 0);
  // Counts are restored exactly: each chain node is held once.
  for (ObjectHeader* o : chain) ASSERT_EQ(o->count, 1);
  EXPECT_EQ(root.object()->count, 2);
  root.reset();
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 0u);
  EXPECT_EQ(TestNode::freed, 20001);
}

TEST_F(Collector, CollectionsNestTheirDisabling) {
  table().disable();
  table().disable();
  table().enable();
  {
    ScriptValue a = TestNode::make();
    ScriptValue b = TestNode::make();
    TestNode::of(a)->left = b;
    TestNode::of(b)->left = a;
  }
  ScriptValue dropped = TestNode::make();
  dropped.reset();
  table().collect_young();
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 3u);
  table().enable();
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 0u);
}

TEST_F(Collector, YoungStepOnlySweepsSinceTheLastFullCollection) {
  ScriptValue old_object = TestNode::make();
  table().collect_cycles();
  EXPECT_EQ(table().young_start(), 1u);
  ScriptValue young = TestNode::make();
  young.reset();
  old_object.reset();  // destroyed, but below the young start
  table().collect_young();
  EXPECT_EQ(TestNode::freed, 1);
  table().collect_cycles();
  EXPECT_EQ(TestNode::freed, 2);
}

// Objects made old by a full collection and dropped afterwards await their
// free below the young start. When they are what pushes pending up, growing
// the table must free them too: a young step alone leaves pending high, and
// every later registration at a full table would sweep the young part again.
TEST_F(Collector, GrowingTheTableFreesDestroyedObjectsBelowTheYoungStart) {
  std::vector<ScriptValue> old_objects;
  for (int i = 0; i < 400; ++i) old_objects.push_back(TestNode::make(i));
  table().collect_cycles();
  ASSERT_EQ(table().young_start(), 400u);
  old_objects.clear();
  EXPECT_EQ(table().pending(), 400);

  std::vector<ScriptValue> young;
  for (int i = 0; i < 113; ++i) young.push_back(TestNode::make(1000 + i));  // the 113th finds the page full
  EXPECT_EQ(TestNode::freed, 400);
  EXPECT_EQ(table().pending(), 0);
  EXPECT_EQ(table().object_count(), 113u);
  EXPECT_EQ(table().capacity(), 512u);
  // The survivors are still young: a young step frees one dropped now.
  EXPECT_EQ(table().young_start(), 0u);
  young.front().reset();
  table().collect_young();
  EXPECT_EQ(TestNode::freed, 401);
  EXPECT_EQ(table().object_count(), 112u);
}

TEST_F(Collector, AFinaliserThatStoresItsObjectKeepsItAndRunsAgainLater) {
  ScriptValue keeper;
  TestNode::on_finalize = [&](TestNode* n) {
    if (TestNode::finalized == 1) keeper = ScriptValue::from_object(n);
  };
  ScriptValue v = TestNode::make(1, true);
  ObjectHeader* o = v.object();
  v.reset();
  EXPECT_EQ(TestNode::finalized, 1);
  EXPECT_FALSE(o->being_destroyed());
  EXPECT_TRUE(o->tag & OBJECT_HAS_FINALIZER);
  EXPECT_EQ(o->count, 1);
  table().collect_cycles();
  EXPECT_EQ(TestNode::freed, 0);
  keeper.reset();
  EXPECT_EQ(TestNode::finalized, 2);
  EXPECT_TRUE(o->being_destroyed());
  table().collect_young();  // below the young start now: only a full sweep frees it
  EXPECT_EQ(TestNode::freed, 0);
  table().collect_cycles();
  EXPECT_EQ(TestNode::freed, 1);
}

TEST_F(Collector, GarbageCycleIsFinalisedOnceEachAndFreed) {
  {
    ScriptValue a = TestNode::make(1, true);
    ScriptValue b = TestNode::make(2, true);
    ScriptValue c = TestNode::make(3, true);
    TestNode::of(a)->left = b;
    TestNode::of(b)->left = c;
    TestNode::of(c)->left = a;
  }
  table().collect_cycles();
  EXPECT_EQ(TestNode::finalized, 3);
  EXPECT_EQ(TestNode::freed, 3);
  EXPECT_EQ(registered_nodes(), 0u);
}

TEST_F(Collector, AFinaliserThatResurrectsGarbageDuringFullGcKeepsItsCycle) {
  ScriptValue keeper;
  bool resurrected = false;
  TestNode::on_finalize = [&](TestNode* n) {
    if (n->id == 1 && !resurrected) {
      keeper = ScriptValue::from_object(n);
      resurrected = true;
    }
  };
  {
    ScriptValue a = TestNode::make(1, true);
    ScriptValue b = TestNode::make(2, true);
    TestNode::of(a)->left = b;
    TestNode::of(b)->left = a;
  }
  table().collect_cycles();
  // Both were finalised once; a was stored, and b is reachable from it.
  EXPECT_EQ(TestNode::finalized, 2);
  EXPECT_EQ(TestNode::freed, 0);
  EXPECT_EQ(registered_nodes(), 2u);
  ASSERT_FALSE(keeper.is_null());
  EXPECT_EQ(keeper.object()->count, 2);
  // A later collection may finalise them again once they are garbage anew.
  keeper.reset();
  table().collect_cycles();
  EXPECT_EQ(TestNode::finalized, 4);
  EXPECT_EQ(TestNode::freed, 2);
}

TEST_F(Collector, ObjectsMadeByAFinaliserAreKept) {
  ScriptValue made;
  TestNode::on_finalize = [&](TestNode*) {
    if (made.is_null()) made = TestNode::make(99);
  };
  {
    ScriptValue a = TestNode::make(1, true);
    TestNode::of(a)->left = a;
  }
  table().collect_cycles();
  EXPECT_EQ(TestNode::freed, 1);
  ASSERT_FALSE(made.is_null());
  EXPECT_EQ(registered_nodes(), 1u);
  EXPECT_EQ(made.object()->count, 1);
}

TEST_F(Collector, TableGrowsByPagesAndRelievingMemoryGivesThemBack) {
  std::vector<ScriptValue> kept;
  for (int i = 0; i < 3 * 512 + 10; ++i) kept.push_back(TestNode::make(i));
  EXPECT_EQ(table().capacity(), 4 * 512u);
  kept.clear();
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 0u);
  table().relieve_memory();
  EXPECT_EQ(table().capacity(), 512u);
}

TEST_F(Collector, StressModeCollectsOnEveryAllocationWithoutLosingHeldObjects) {
  runtime().stress = 1;
  ScriptValue root = TestNode::make(0);
  ScriptValue tail = root;
  for (int i = 1; i < 200; ++i) {
    ScriptValue next = TestNode::make(i);  // allocation runs a full collection
    TestNode::of(tail)->left = next;
    tail = next;
  }
  runtime().stress = 0;
  EXPECT_EQ(table().object_count(), 200u);
  int n = 0;
  for (ScriptValue v = root; !v.is_null(); v = TestNode::of(v)->left) EXPECT_EQ(TestNode::of(v)->id, n++);
  EXPECT_EQ(n, 200);
}

// Kinds freed at once leave the table when their last reference goes; the
// young start keeps dividing old entries from young ones, whichever goes.
TEST_F(Collector, ObjectsFreedAtOnceLeaveTheTableAtTheirLastRelease) {
  std::vector<ScriptValue> old_objects;
  for (int i = 0; i < 3; ++i) old_objects.push_back(TestNode::make_at_once(i));
  table().collect_cycles();
  ASSERT_EQ(table().young_start(), 3u);
  std::vector<ScriptValue> young;
  for (int i = 0; i < 3; ++i) young.push_back(TestNode::make_at_once(10 + i));
  ScriptValue plain = TestNode::make(20);

  struct Step {
    ScriptValue* dropped;
    uint32_t young_start;
  };
  const Step steps[] = {{&old_objects[0], 2}, {&young[1], 2}, {&old_objects[2], 1}, {&young[0], 1}};
  int freed = 0;
  for (const Step& step : steps) {
    int id = TestNode::of(*step.dropped)->id;
    step.dropped->reset();
    EXPECT_EQ(TestNode::freed, ++freed) << id;
    EXPECT_EQ(table().pending(), 0) << id;
    EXPECT_EQ(table().young_start(), step.young_start) << id;
    ASSERT_EQ(table().object_count(), 7u - freed) << id;
    for (uint32_t i = 0; i < table().object_count(); ++i) {
      auto* node = static_cast<TestNode*>(table().entry(i));
      EXPECT_EQ(node->table_slot, i) << id;
      EXPECT_EQ(node->id < 10, i < table().young_start()) << id << " at " << i;
    }
  }
  // Other kinds still wait for a sweep.
  plain.reset();
  EXPECT_EQ(TestNode::freed, freed);
  EXPECT_EQ(table().pending(), 1);
  table().collect_young();
  EXPECT_EQ(TestNode::freed, freed + 1);
}

TEST_F(Collector, ObjectsFreedAtOnceWaitForTheSweepWhileCollectionsAreOff) {
  table().disable();
  ScriptValue a = TestNode::make_at_once(1);
  a.reset();
  EXPECT_EQ(TestNode::freed, 0);
  EXPECT_EQ(table().pending(), 1);
  table().enable();
  table().collect_young();
  EXPECT_EQ(TestNode::freed, 1);
  EXPECT_EQ(table().object_count(), 0u);
}

// Garbage found by the full collection is freed by it, not twice.
TEST_F(Collector, CyclesOfObjectsFreedAtOnceGoAtFullGc) {
  ScriptValue outside = TestNode::make_at_once(0);
  {
    ScriptValue a = TestNode::make_at_once(1);
    ScriptValue b = TestNode::make_at_once(2);
    TestNode::of(a)->left = b;
    TestNode::of(b)->left = a;
    TestNode::of(b)->right = outside;
  }
  table().collect_young();
  EXPECT_EQ(table().object_count(), 3u);
  table().collect_cycles();
  EXPECT_EQ(TestNode::freed, 2);
  EXPECT_EQ(table().object_count(), 1u);
  EXPECT_EQ(outside.object()->count, 1);
  outside.reset();
  EXPECT_EQ(TestNode::freed, 3);
  EXPECT_EQ(table().object_count(), 0u);
}

// What is left when the table closes: garbage cycles, a cycle and a chain
// still held from outside (a count no value here owns), plain and freed-at-
// once kinds. Each goes exactly once; a finaliser runs only for garbage
// that still has one, which is why closing looks for cycles at all.
TEST_F(Collector, ClosingFreesEverythingOnceAndFinalisesOnlyGarbageWithFinalisers) {
  for (bool with_finalizer : {false, true}) {
    SCOPED_TRACE(with_finalizer ? "a garbage cycle with finalisers" : "no finaliser left");
    TearDown();
    SetUp();
    {
      ScriptValue a = TestNode::make(1, with_finalizer);
      ScriptValue b = TestNode::make(2, with_finalizer);
      TestNode::of(a)->left = b;
      TestNode::of(b)->left = a;
      ScriptValue c = TestNode::make_at_once(3);
      ScriptValue d = TestNode::make_at_once(4);
      TestNode::of(c)->left = d;
      TestNode::of(d)->left = c;
      ScriptValue held = TestNode::make(5);
      ScriptValue tail = held;
      for (int i = 6; i < 1006; ++i) {
        ScriptValue next = TestNode::make(i);
        TestNode::of(tail)->left = next;
        tail = next;
      }
      TestNode::of(tail)->right = held;
      ++held.object()->count;  // held from outside the table
    }
    table().close();
    EXPECT_EQ(TestNode::finalized, with_finalizer ? 2 : 0);
    EXPECT_EQ(TestNode::freed, 1005);
    EXPECT_EQ(table().object_count(), 0u);
  }
}

TEST_F(Collector, ObjectAtGivesOwningValues) {
  ScriptValue a = TestNode::make(5);
  ScriptValue seen = table().object_at(0);
  EXPECT_TRUE(ScriptValue::raw_equal(seen, a));
  EXPECT_EQ(a.object()->count, 2);
}

}  // namespace
