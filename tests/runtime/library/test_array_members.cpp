#include "container_fixture.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/library/container_equal.h"
#include "runtime/vm/error.h"
#include "runtime/object/full_collection.h"
#include "runtime/library/values.h"

namespace {

class ArrayMembers : public ContainerTest {};

// Every value of an iterator walked natively.
std::vector<int32_t> walk(const ScriptValue& iterator) {
  std::vector<int32_t> out;
  ScriptValue v;
  while (array_iter_of(iterator)->step(v)) out.push_back(v.as_int());
  return out;
}

// Arrays holding the array below them twice, `levels` deep, over `leaf`.
ScriptValue doubled(ScriptValue leaf, int levels) {
  for (int i = 0; i < levels; ++i) {
    ScriptValue pair = new_array(0);
    array_of(pair)->push_back(leaf);
    array_of(pair)->push_back(leaf);
    leaf = pair;
  }
  return leaf;
}

TEST_F(ArrayMembers, SelfReferentialEditsAreSafe) {
  // assign: cleared before its own iteration starts.
  ScriptValue a = ints({1, 2, 3});
  array_members::assign(a, a);
  EXPECT_EQ(array_of(a)->length(), 0);
  // ~= and append: each element present before the call, once.
  ScriptValue b = ints({1, 2, 3});
  EXPECT_TRUE(ScriptValue::raw_equal(array_members::op_cat_assign(b, b), b));
  EXPECT_EQ(ints_of(b), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  array_members::append(b, b);
  EXPECT_EQ(ints_of(b).size(), 12u);
  // Pushing an element of the array itself while the storage grows.
  ScriptValue c = new_array(0);
  array_members::push_back(c, S("first text"));
  for (int i = 0; i < 40; ++i) {
    array_members::push_back(c, array_of(c)->elements[0]);
    array_members::insert(c, I(0), array_of(c)->elements[array_of(c)->length() - 1]);
  }
  for (int32_t i = 0; i < array_of(c)->length(); ++i) ASSERT_EQ(text(array_of(c)->elements[i]), "first text");
}

TEST_F(ArrayMembers, ConcatenationCopiesAndAssignmentTakesAnyIterable) {
  ScriptValue a = ints({1, 2});
  ScriptValue b = ints({3});
  ScriptValue c = array_members::op_cat(a, b);
  EXPECT_EQ(ints_of(c), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{1, 2}));
  array_members::assign(a, make_values2(I(7), I(8)));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{7, 8}));
  ScriptValue m = new_map();
  map_of(m)->insert(I(5), S("five"));
  map_of(m)->insert(I(6), S("six"));
  array_members::append(a, m);  // a map's one-value loop yields its keys
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{7, 8, 5, 6}));
  ScriptValue clone = array_members::clone(a);
  array_members::clear(a);
  EXPECT_EQ(ints_of(clone), (std::vector<int32_t>{7, 8, 5, 6}));
}

TEST_F(ArrayMembers, AnIterableWithoutNativeLoopGoesThroughTheHook) {
  container_hooks().for_each_1 = [](const ScriptValue& iterable, ValueSink sink, void* context) {
    for (int32_t i = 0; i < iterable.as_int(); ++i)
      if (!sink(context, ScriptValue::from_int(i * 10))) return;
  };
  ScriptValue a = ints({1});
  array_members::append(a, I(3));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{1, 0, 10, 20}));
  reset_container_hooks();
  array_members::append(a, I(3));
  EXPECT_FALSE(take_error().empty());  // no loop for an Int without the machine
  EXPECT_EQ(array_of(a)->length(), 4);
}

TEST_F(ArrayMembers, EqualityComparesLengthsThenElements) {
  struct Case {
    ScriptValue a, b;
    bool equal;
  };
  ScriptValue shared = ints({9});
  const Case cases[] = {
      {ints({1, 2}), ints({1, 2}), true},
      {ints({1, 2}), ints({1, 2, 3}), false},
      {ints({}), ints({}), true},
      {ints({1, 2}), ints({2, 1}), false},
      {new_array_from_range(&shared, &shared + 1), new_array_from_range(&shared, &shared + 1), true},
  };
  for (const Case& c : cases) EXPECT_EQ(array_members::op_eq(c.a, c.b).truthy(), c.equal) << to_s(c.a) << to_s(c.b);
  // Equal texts in different string forms, and nested arrays.
  ScriptValue x = new_array(0), y = new_array(0);
  array_of(x)->push_back(ScriptString::make("a long heap text"));
  array_of(y)->push_back(ScriptString::from_literal("a long heap text"));
  array_of(x)->push_back(ints({1, 2}));
  array_of(y)->push_back(ints({1, 2}));
  EXPECT_TRUE(array_members::op_eq(x, y).truthy());
  array_of(y)->set_at(1, ints({1, 3}));
  EXPECT_FALSE(array_members::op_eq(x, y).truthy());
}

TEST_F(ArrayMembers, OtherElementsAreComparedByTheirOpEq) {
  static int calls;
  calls = 0;
  // A stand-in op_eq: Int and Float compare by number.
  container_hooks().send_op_eq = [](const ScriptValue& a, const ScriptValue& b) {
    ++calls;
    double x = a.is_int() ? a.as_int() : a.as_float(), y = b.is_int() ? b.as_int() : b.as_float();
    return ScriptValue::from_bool(x == y);
  };
  ScriptValue one_float = ScriptValue::from_float(1.0f);
  ScriptValue a = ints({1, 2}), b = new_array(0);
  array_of(b)->push_back(one_float);
  array_of(b)->push_back(I(2));
  EXPECT_TRUE(array_members::op_eq(a, b).truthy());
  EXPECT_EQ(calls, 1);  // identical elements are not sent op_eq
  // A comparison that raises stops the loop and gives false.
  container_hooks().send_op_eq = [](const ScriptValue&, const ScriptValue&) {
    ++calls;
    raise_error("RuntimeError", "XRE1024");
    return ScriptValue::from_bool(true);
  };
  calls = 0;
  ScriptValue c = new_array(0);
  array_of(c)->push_back(one_float);
  array_of(c)->push_back(one_float);
  EXPECT_FALSE(array_members::op_eq(ints({1, 1}), c).truthy());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(take_error(), "XRE1024");
}

TEST_F(ArrayMembers, ComparingSelfContainingArraysRaisesInsteadOfRecursing) {
  ScriptValue a = new_array(0), b = new_array(0);
  array_of(a)->push_back(a);
  array_of(b)->push_back(b);
  EXPECT_TRUE(array_members::op_eq(a, a).truthy());
  EXPECT_EQ(take_error(), "");
  EXPECT_FALSE(array_members::op_eq(a, b).truthy());
  EXPECT_EQ(take_error_message(),
            "comparison too deep: containers nested past 200 levels (a container that holds itself?)");
  array_of(a)->clear();  // break the cycles for the next collection
  array_of(b)->clear();
}

TEST_F(ArrayMembers, SharedStructureComparesEachPairOfArraysOnce) {
  static int calls;
  calls = 0;
  container_hooks().send_op_eq = [](const ScriptValue&, const ScriptValue&) {
    ++calls;
    return ScriptValue::from_bool(true);
  };
  // Int 1 against Float 1.0 is not identity, so every leaf pair visited
  // sends op_eq: 2^20 of them if each path were walked.
  ScriptValue ones = ints({1});
  ScriptValue floats = new_array(0);
  array_of(floats)->push_back(ScriptValue::from_float(1.0f));
  EXPECT_TRUE(array_members::op_eq(doubled(ones, 20), doubled(floats, 20)).truthy());
  EXPECT_EQ(calls, 1);
  reset_container_hooks();
  // Forty levels, and a difference at the bottom is still found.
  EXPECT_TRUE(array_members::op_eq(doubled(ints({1}), 40), doubled(ints({1}), 40)).truthy());
  EXPECT_FALSE(array_members::op_eq(doubled(ints({1}), 40), doubled(ints({2}), 40)).truthy());
  EXPECT_EQ(take_error(), "");
  // Values lists share the same way.
  ScriptValue v = make_values2(I(1), I(2)), w = make_values2(I(1), I(2));
  for (int i = 0; i < 40; ++i) {
    v = make_values2(v, v);
    w = make_values2(w, w);
  }
  EXPECT_TRUE(values_lists_equal(v, w));
}

TEST_F(ArrayMembers, TextFormsJoinElementTexts) {
  ScriptValue a = new_array(0);
  array_of(a)->push_back(I(1));
  array_of(a)->push_back(S("a"));
  array_of(a)->push_back(ints({2}));
  EXPECT_EQ(text(array_members::join(a)), "1a[2]");
  EXPECT_EQ(text(array_members::to_s(a)), "[1, a, [2]]");
  EXPECT_EQ(text(array_members::join(a, S(" -- "))), "1 -- a -- [2]");
  EXPECT_EQ(text(array_members::join(new_array(0))), "");
  EXPECT_EQ(text(array_members::to_s(new_array(0))), "[]");
  struct Case {
    ScriptValue value;
    const char* text;
  };
  const Case cases[] = {
      {null_value, "null"},
      {undefined_value, "undefined"},
      {ScriptValue::from_bool(false), "false"},
      {ScriptValue::from_bool(true), "true"},
      {I(-7), "-7"},
      {ScriptValue::from_float(1.5f), "1.5"},
      {ScriptValue::from_float(1e20f), "1e+20"},
      {make_values2(I(1), S("a")), "(1, a)"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_s(c.value), c.text);
}

TEST_F(ArrayMembers, SelfContainingArraysPrintTheInnerOccurrenceAsEllipsis) {
  ScriptValue a = ints({1});
  array_of(a)->push_back(a);
  EXPECT_EQ(text(array_members::to_s(a)), "[1, [...]]");
  EXPECT_EQ(text(array_members::join(a, S(","))), "1,[...]");
  // The same array twice side by side is not a cycle.
  ScriptValue inner = ints({5});
  ScriptValue b = new_array(0);
  array_of(b)->push_back(inner);
  array_of(b)->push_back(inner);
  EXPECT_EQ(text(array_members::to_s(b)), "[[5], [5]]");
  array_of(a)->clear();
}

TEST_F(ArrayMembers, AValueNamedInAMessageShowsOnlyItsBeginning) {
  EXPECT_EQ(short_text_of(ints({1, 2}), 256), "[1, 2]");
  // Shared structure whose whole text would not fit in any memory.
  std::string cut = short_text_of(doubled(ints({1}), 40), 256);
  EXPECT_EQ(cut.size(), 259u);
  EXPECT_EQ(cut.substr(0, 8), "[[[[[[[[");
  EXPECT_EQ(cut.substr(256), "...");
  // The cut falls between characters: the two bytes of U+00E9 stay whole or go.
  std::string text_255 = std::string(255, 'a') +
                         "\xC3\xA9"
                         "b";
  EXPECT_EQ(short_text_of(S(text_255.c_str()), 256), std::string(255, 'a') + "...");
  EXPECT_EQ(short_text_of(S(text_255.c_str()), 257), std::string(255, 'a') + "\xC3\xA9...");
  EXPECT_EQ(take_error(), "");
}

TEST_F(ArrayMembers, OtherObjectsPrintThroughTheirToS) {
  container_hooks().send_to_s = [](const ScriptValue&) { return ScriptString::make("an object"); };
  ScriptValue a = new_array(0);
  array_of(a)->push_back(new_array_iter(ints({}), false));
  EXPECT_EQ(text(array_members::to_s(a)), "[an object]");
}

TEST_F(ArrayMembers, IteratorsWalkBothWaysAndFollowTheArray) {
  ScriptValue a = ints({1, 2, 3});
  EXPECT_EQ(walk(array_members::reverse(a)), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{1, 2, 3}));
  // Appending before the position is reached is seen; shrinking ends the walk.
  ScriptValue it = array_members::each(a);
  ScriptValue v;
  ASSERT_TRUE(array_iter_of(it)->step(v));
  array_of(a)->push_back(I(4));
  array_of(a)->erase(0, 1);
  EXPECT_EQ(walk(it), (std::vector<int32_t>{3, 4}));
  array_of(a)->clear();
  ScriptValue it2 = array_members::each(ints({1, 2}));
  IterationResults first = array_iter_members::block_next(it2);
  EXPECT_TRUE(ScriptValue::raw_equal(first.iterator(), it2));
  EXPECT_EQ(first[1].as_int(), 1);
  // block_first is a fresh iterator already stepped once.
  IterationResults start = array_members::block_first(ints({8}));
  EXPECT_EQ(start[1].as_int(), 8);
  IterationResults end = array_iter_members::block_next(start.iterator());
  EXPECT_EQ(end.count, 2);
  EXPECT_TRUE(end[0].is_null());
  EXPECT_TRUE(end[1].is_null());
  EXPECT_TRUE(array_members::block_first(new_array(0)).iterator().is_null());
}

TEST_F(ArrayMembers, CyclesThroughArraysAndIteratorsAreCollected) {
  host_class(&class_record_ArrayIter);  // made on first use and kept by the registry
  uint32_t before = runtime().objects.object_count();
  {
    ScriptValue a = ints({1});
    array_of(a)->push_back(a);
    ScriptValue it = array_members::each(a);
    array_of(a)->push_back(it);  // the iterator holds the array that holds it
  }
  full_gc();
  EXPECT_EQ(runtime().objects.object_count(), before);
}

}  // namespace
