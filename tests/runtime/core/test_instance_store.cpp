/*
 * Tests the per-instance variable store of ScriptObject: fields grouped into scopes keyed by
 * ClassRecord, how the class reference is counted, and how fields take part in counting and cycle
 * collection. Instances are built by hand with a test ops table and a class that is a plain
 * TestNode owned by the fixture. Each record a, b and c sets only instance_variable_count (2, 3
 * and 1), and `never` is never added as a scope, so reads through it show how absent scopes
 * behave.
 */
#include "memory_fixture.h"
#include "runtime/code/code_records.h"
#include "runtime/core/script_object.h"

namespace {

void free_instance(ObjectHeader* o) { runtime_free(o, sizeof(ScriptObject)); }
// Sets visit_children to ScriptObject::visit_instance so that visiting and the collector reach an
// instance's fields and class; free_instance hands the memory back to runtime_free with the size
// it was allocated with.
constexpr OpsTable make_instance_ops() {
  OpsTable t = make_ops_table(nullptr, 0, sizeof(ScriptObject), true, free_instance);
  t.visit_children = ScriptObject::visit_instance;
  return t;
}
const OpsTable instance_ops = make_instance_ops();

class InstanceStore : public MemoryTest {
 protected:
  void SetUp() override {
    MemoryTest::SetUp();
    TestNode::reset_counters();
    // The fixture's klass holds the class's only count, so the tests read any count above 1 as
    // taken by an instance.
    klass = TestNode::make(100);
    a.instance_variable_count = 2;
    b.instance_variable_count = 3;
    c.instance_variable_count = 1;
  }
  void TearDown() override {
    klass.reset();
    MemoryTest::TearDown();
  }
  ScriptValue make_instance() {
    // The instance is placement-constructed in runtime_alloc memory and given its ops and class
    // before being wrapped. Resetting the returned value releases it, as the visiting test shows.
    auto* o = new (runtime_alloc(sizeof(ScriptObject))) ScriptObject();
    o->init(&instance_ops, klass.object());
    return ScriptValue::adopt(o);
  }
  static ScriptObject* of(const ScriptValue& v) { return static_cast<ScriptObject*>(v.object()); }

  ScriptValue klass;
  ClassRecord a, b, c, never;
};

TEST_F(InstanceStore, AnInstanceStartsEmptyWithAnUncountedClass) {
  ScriptValue i = make_instance();
  EXPECT_FALSE(of(i)->has_instance_state());
  EXPECT_EQ(klass.object()->count, 1);
  EXPECT_TRUE(of(i)->field(0, &a)->is_undefined());
  of(i)->set_field(0, &a, ScriptValue::from_int(1));  // ignored: no scope yet
  EXPECT_TRUE(of(i)->field(0, &a)->is_undefined());
}

TEST_F(InstanceStore, ScopesAddTheirVariablesAndKeepEarlierValues) {
  ScriptValue i = make_instance();
  ScriptObject* o = of(i);
  o->add_instance_scope(&a);
  EXPECT_EQ(klass.object()->count, 2);  // the first scope counts the class
  EXPECT_TRUE(o->field(0, &a)->is_null());
  o->set_field(0, &a, ScriptValue::from_int(10));
  o->set_field(1, &a, ScriptValue::from_int(11));
  o->add_instance_scope(&b);
  o->set_field(2, &b, ScriptValue::from_int(22));
  o->add_instance_scope(&c);
  o->set_field(0, &c, ScriptValue::from_int(30));
  EXPECT_EQ(klass.object()->count, 2);

  struct Case {
    const ClassRecord* scope;
    uint32_t index;
    int expected;
  };
  const Case cases[] = {{&a, 0, 10}, {&a, 1, 11}, {&b, 2, 22}, {&c, 0, 30}};
  for (const Case& k : cases) EXPECT_EQ(o->field(k.index, k.scope)->as_int(), k.expected);
  EXPECT_TRUE(o->field(0, &b)->is_null());
  // 6 is the sum of the three scopes' sizes, 2 + 3 + 1, one value slot each, kept in one store.
  EXPECT_EQ(o->variables->count, 6u);
  EXPECT_EQ(o->variables->scope_count, 3u);
}

TEST_F(InstanceStore, IndicesPastTheScopeAndAbsentScopesReadUndefined) {
  ScriptValue i = make_instance();
  ScriptObject* o = of(i);
  o->add_instance_scope(&a);
  o->add_instance_scope(&b);
  // Index 2 of `a` would land on b's first value if unchecked.
  o->set_field(0, &b, ScriptValue::from_int(5));
  // Index 2 is past a's two variables, so the read gives undefined and the write that follows is
  // dropped, leaving b's first value at 5.
  EXPECT_TRUE(o->field(2, &a)->is_undefined());
  o->set_field(2, &a, ScriptValue::from_int(99));
  EXPECT_EQ(o->field(0, &b)->as_int(), 5);
  EXPECT_TRUE(o->field(0, &never)->is_undefined());
  EXPECT_TRUE(o->field(1000000, &b)->is_undefined());
}

TEST_F(InstanceStore, VariablesAreCountedVisitedAndReleasedWithTheInstance) {
  ScriptValue held = TestNode::make(1);
  ScriptValue i = make_instance();
  ScriptObject* o = of(i);
  o->add_instance_scope(&a);
  o->set_field(1, &a, held);
  EXPECT_EQ(held.object()->count, 2);
  // A -1 visit takes one count off each referent: held goes from 2 to 1 and klass from 2 to 1,
  // because the scope counted the class. The +1 visit puts both back before the instance is
  // released.
  o->visit_references(-1);
  EXPECT_EQ(held.object()->count, 1);
  EXPECT_EQ(klass.object()->count, 1);
  o->visit_references(+1);
  i.reset();
  // Releasing the instance gave back both counts it held, the field's and the class's.
  EXPECT_EQ(held.object()->count, 1);
  EXPECT_EQ(klass.object()->count, 1);
}

TEST_F(InstanceStore, SetClassCountsOnlyWithInstanceState) {
  ScriptValue other = TestNode::make(200);
  ScriptValue i = make_instance();
  ScriptObject* o = of(i);
  // Without instance state, set_class moves the class pointer but takes no count. Once a scope
  // exists, the class is counted, and switching classes moves that count. drop_instance_state
  // gives it back.
  o->set_class(other.object());
  EXPECT_EQ(other.object()->count, 1);
  o->add_instance_scope(&a);
  EXPECT_EQ(other.object()->count, 2);
  o->set_class(klass.object());
  EXPECT_EQ(other.object()->count, 1);
  EXPECT_EQ(klass.object()->count, 2);
  o->drop_instance_state();
  EXPECT_EQ(klass.object()->count, 1);
  EXPECT_FALSE(o->has_instance_state());
}

TEST_F(InstanceStore, AnInstanceInACycleThroughItsVariablesIsCollected) {
  {
    ScriptValue i = make_instance();
    of(i)->add_instance_scope(&a);
    of(i)->set_field(0, &a, i);
  }
  table().collect_young();
  // The instance holds itself through field 0, so its count never reaches zero and the young step
  // leaves it. Only collect_cycles frees it, returning klass to the fixture's single count.
  EXPECT_EQ(table().object_count(), 2u);  // the class and the instance
  table().collect_cycles();
  EXPECT_EQ(table().object_count(), 1u);
  EXPECT_EQ(klass.object()->count, 1);
}

}  // namespace
