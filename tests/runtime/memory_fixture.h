// A runtime with only its memory side up, and small synthetic objects for
// exercising counting and the collector.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"
#include "runtime/core/value.h"

// Each test gets only the memory side of a runtime, opened with the default allocator, and
// TearDown closes it again, so objects made in one test do not outlive it.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_runtime_memory(default_allocator_lib());
    runtime().objects.enable();
  }
  void TearDown() override { close_runtime_memory(); }
  ObjectTable& table() { return runtime().objects; }
};

// Registered objects that are test nodes (finalisers also register the
// interpreters they borrow).
inline uint32_t registered_nodes();

// A typed object with two value slots (left, right) and an optional finaliser.
struct TestNode : ObjectHeader {
  ScriptValue left;
  ScriptValue right;
  int id = 0;

  static inline int freed = 0;
  static inline int finalized = 0;
  static inline std::function<void(TestNode*)> on_finalize;

  // TestNode objects are built with placement new in runtime memory, so the destructor is run by
  // hand and the same sizeof(TestNode) bytes are handed back; freed counts each call.
  static void free_memory(ObjectHeader* o) {
    ++freed;
    static_cast<TestNode*>(o)->~TestNode();
    runtime_free(o, sizeof(TestNode));
  }
  static void release_members(ObjectHeader* o) {
    auto* n = static_cast<TestNode*>(o);
    n->left.reset();
    n->right.reset();
  }
  // Passes the collector's delta on to both slots, so any object referenced from left or right is
  // reached through this node.
  static void visit(ObjectHeader* o, int delta) {
    auto* n = static_cast<TestNode*>(o);
    gc_visit_value(delta, n->left);
    gc_visit_value(delta, n->right);
  }
  // on_finalize is static and shared by every node and test; reset_counters clears it together
  // with the counts.
  static void finalize(ObjectHeader* o) {
    ++finalized;
    if (on_finalize) on_finalize(static_cast<TestNode*>(o));
  }
  // Every table reports TYPE_ARRAY and sizeof(TestNode); only with_finalizer installs
  // before_destroy, and free_at_once sets the FREE_AT_ONCE bit in size_word.
  static constexpr OpsTable make_ops(bool with_finalizer, bool free_at_once = false) {
    OpsTable t = make_ops_table(nullptr, TYPE_ARRAY, sizeof(TestNode), true, free_memory);
    t.release_members = release_members;
    t.visit_children = visit;
    if (with_finalizer) t.before_destroy = finalize;
    if (free_at_once) t.size_word |= OpsTable::FREE_AT_ONCE;
    return t;
  }
  static const OpsTable plain_ops;
  static const OpsTable finalizing_ops;
  static const OpsTable at_once_ops;  // freed when the last reference goes

  // The finaliser table alone is not enough: the OBJECT_HAS_FINALIZER tag is also set, and only
  // when the finaliser is asked for. adopt takes over the reference the new object starts with.
  static ScriptValue make(int id = 0, bool with_finalizer = false) {
    auto* n = new (runtime_alloc(sizeof(TestNode))) TestNode();
    n->init_typed(with_finalizer ? &finalizing_ops : &plain_ops);
    if (with_finalizer) n->tag |= OBJECT_HAS_FINALIZER;
    n->id = id;
    return ScriptValue::adopt(n);
  }
  static ScriptValue make_at_once(int id = 0) {
    auto* n = new (runtime_alloc(sizeof(TestNode))) TestNode();
    n->init_typed(&at_once_ops);
    n->id = id;
    return ScriptValue::adopt(n);
  }
  static TestNode* of(const ScriptValue& v) { return static_cast<TestNode*>(v.object()); }
  static void reset_counters() {
    freed = finalized = 0;
    on_finalize = nullptr;
  }
};
inline const OpsTable TestNode::plain_ops = TestNode::make_ops(false);
inline const OpsTable TestNode::finalizing_ops = TestNode::make_ops(true);
inline const OpsTable TestNode::at_once_ops = TestNode::make_ops(false, true);

// An object counts as a node only when its ops pointer is one of the three TestNode tables; each
// match adds the bool as 1. For example, a table holding two nodes and one interpreter gives 2.
inline uint32_t registered_nodes() {
  ObjectTable& table = runtime().objects;
  uint32_t n = 0;
  for (uint32_t i = 0; i < table.object_count(); ++i) {
    const OpsTable* ops = table.entry(i)->ops;
    n += ops == &TestNode::plain_ops || ops == &TestNode::finalizing_ops || ops == &TestNode::at_once_ops;
  }
  return n;
}
