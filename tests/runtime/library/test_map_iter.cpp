/*
 * Tests map iterators made by each, keys and values. It checks what each kind yields per step and
 * through block_first and block_next, and how a walk reacts when the map changes under it:
 * appended entries, erasing the entry it stands on, clearing, and growth that squeezes out holes.
 * It also checks that an iterator keeps its map alive, and that printing stays consistent when a
 * to_s hook edits the map. The rest helper drains an iterator, so each assertion on it also ends
 * that walk.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "container_fixture.h"
#include "runtime/object/full_collection.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/library/map_methods.h"

namespace {

class MapIterTest : public ContainerTest {
 protected:
  // A fresh map a:1, b:2, c:3 in that order, which the expected texts assume.
  ScriptValue abc() {
    ScriptValue m = map_members::s_new();
    map_members::insert(m, S("a"), I(1));
    map_members::insert(m, S("b"), I(2));
    map_members::insert(m, S("c"), I(3));
    return m;
  }
  // Keys (or values for kind 2) left in a walk, as one text.
  static std::string rest(const ScriptValue& iterator) {
    std::string out;
    ScriptValue k, v;
    while (map_iter_of(iterator)->step(k, v)) out += std::string(string_view_of(k)) + to_s(v) + " ";
    return out;
  }
};

TEST_F(MapIterTest, KindsGiveTheirValuesInOrder) {
  ScriptValue m = abc();
  EXPECT_EQ(rest(map_members::each(m)), "a1 b2 c3 ");
  EXPECT_EQ(rest(map_members::keys(m)), "anull bnull cnull ");
  // The values kind puts the value in the first output, so Ints are read from v and the second
  // output is ignored.
  ScriptValue values = map_members::values(m), v, unused;
  std::vector<int32_t> seen;
  while (map_iter_of(values)->step(v, unused)) seen.push_back(v.as_int());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  // For the each kind, block_first gives three results with the key in slot 1 and the value in
  // slot 2; a keys iterator's block_next gives two.
  IterationResults first = map_members::block_first(m);
  ASSERT_EQ(first.count, 3);
  EXPECT_EQ(text(first[1]), "a");
  EXPECT_EQ(first[2].as_int(), 1);
  IterationResults key = map_iter_members::block_next(map_members::keys(m));
  ASSERT_EQ(key.count, 2);
  EXPECT_EQ(text(key[1]), "a");
}

TEST_F(MapIterTest, AnEmptyMapEndsAtOnceWithNulls) {
  ScriptValue m = map_members::s_new();
  IterationResults pairs = map_members::block_first(m);
  ASSERT_EQ(pairs.count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pairs[i].is_null());
  IterationResults keys = map_iter_members::block_next(map_members::keys(m));
  ASSERT_EQ(keys.count, 2);
  EXPECT_TRUE(keys[0].is_null());
  ScriptValue k = I(1), v = I(2);
  // At the end, step returns false and also sets both outputs to null, overwriting the 1 and 2 put
  // there before the call.
  EXPECT_FALSE(map_iter_of(map_members::values(m))->step(k, v));
  EXPECT_TRUE(k.is_null());
  EXPECT_TRUE(v.is_null());
}

TEST_F(MapIterTest, EntriesInsertedDuringTheWalkAreReached) {
  ScriptValue m = abc();
  ScriptValue it = map_members::keys(m);
  ScriptValue k, v;
  ASSERT_TRUE(map_iter_of(it)->step(k, v));
  // After one step the iterator stands on "b"; "d" is appended behind it and is reached.
  map_members::insert(m, S("d"), I(4));
  EXPECT_EQ(rest(it), "bnull cnull dnull ");
}

TEST_F(MapIterTest, ErasingTheCurrentEntryMovesLiveIteratorsOn) {
  struct Case {
    const char* erase;
    const char* rest;
  };
  // Each iterator stands on "b" (it has yielded "a").
  const Case cases[] = {{"b", "c3 "}, {"a", "b2 c3 "}, {"c", "b2 "}};
  for (const Case& c : cases) {
    ScriptValue m = abc();
    ScriptValue it1 = map_members::each(m), it2 = map_members::each(m);
    ScriptValue k, v;
    map_iter_of(it1)->step(k, v);
    map_iter_of(it2)->step(k, v);
    // Both iterators stand on the same entry, so both must be moved on when it is erased.
    map_members::erase(m, S(c.erase));
    EXPECT_EQ(rest(it1), c.rest) << c.erase;
    EXPECT_EQ(rest(it2), c.rest) << c.erase;
  }
  // Clearing ends every walk; an iterator dropped first leaves the map intact.
  ScriptValue m = abc();
  ScriptValue it = map_members::each(m);
  { ScriptValue gone = map_members::keys(m); }
  map_members::clear(m);
  EXPECT_EQ(rest(it), "");
  map_members::insert(m, S("x"), I(1));
  EXPECT_EQ(rest(map_members::each(m)), "x1 ");
}

TEST_F(MapIterTest, AWalkThatHasPassedTheLastEntryStaysEnded) {
  ScriptValue m = map_members::s_new();
  // An iterator made on an empty map is already ended, so the later insert is never seen.
  ScriptValue on_empty = map_members::each(m);
  map_members::insert(m, S("a"), I(1));
  EXPECT_EQ(rest(on_empty), "");
  ScriptValue it = map_members::each(m);
  ScriptValue k, v;
  ASSERT_TRUE(map_iter_of(it)->step(k, v));
  // Having yielded "a", the last entry, this walk has passed the end, so "b" appended now is not
  // reached, unlike the walk in EntriesInsertedDuringTheWalkAreReached, which still stood on an
  // entry.
  map_members::insert(m, S("b"), I(2));
  EXPECT_EQ(rest(it), "");
  // Erasing the last entry under a walk ends it, even if more come later.
  ScriptValue at_b = map_members::each(m);
  map_iter_of(at_b)->step(k, v);
  map_members::erase(m, S("b"));
  map_members::insert(m, S("c"), I(3));
  EXPECT_EQ(rest(at_b), "");
  EXPECT_EQ(rest(map_members::each(m)), "a1 c3 ");
}

// Erased entries leave holes that growth squeezes out; live iterators move
// with the entries they stand on.
TEST_F(MapIterTest, IteratorsFollowTheirEntriesWhenHolesAreSqueezedOut) {
  struct Case {
    int steps_a, steps_b;
    std::vector<int> erased;
    int inserted;
  };
  // Keys 0 to 7 with two walks at different places, then erasures, then enough inserts to grow the
  // table. In the first case, a has yielded 0 and expects 1, 5, then 100 to 119; b has yielded 0
  // to 4 and expects 5, then the same inserts. The last case erases nothing, so growth alone must
  // leave both walks intact.
  const Case cases[] = {
      {1, 5, {0, 2, 3, 4, 6, 7}, 20},
      {0, 7, {1, 2, 3, 4, 5, 6}, 40},
      {3, 3, {0, 1, 2, 4, 5}, 100},
      {2, 6, {}, 50},
  };
  for (const Case& c : cases) {
    ScriptValue m = map_members::s_new();
    for (int i = 0; i < 8; ++i) map_members::insert(m, I(i), I(i));
    ScriptValue a = map_members::keys(m), b = map_members::keys(m), k, v;
    for (int i = 0; i < c.steps_a; ++i) map_iter_of(a)->step(k, v);
    for (int i = 0; i < c.steps_b; ++i) map_iter_of(b)->step(k, v);
    for (int e : c.erased) map_members::erase(m, I(e));
    for (int i = 0; i < c.inserted; ++i) map_members::insert(m, I(100 + i), I(i));
    // What each walk still yields: the survivors from its place on, then
    // everything inserted.
    auto expected = [&](int steps) {
      std::vector<int32_t> out;
      for (int i = steps; i < 8; ++i)
        if (std::find(c.erased.begin(), c.erased.end(), i) == c.erased.end()) out.push_back(i);
      for (int i = 0; i < c.inserted; ++i) out.push_back(100 + i);
      return out;
    };
    for (auto [it, steps] : {std::pair{a, c.steps_a}, std::pair{b, c.steps_b}}) {
      std::vector<int32_t> got;
      while (map_iter_of(it)->step(k, v)) got.push_back(k.as_int());
      EXPECT_EQ(got, expected(steps)) << c.steps_a << "/" << c.steps_b << " +" << c.inserted;
    }
  }
}

TEST_F(MapIterTest, AnIteratorKeepsItsMapAlive) {
  ScriptValue it;
  {
    ScriptValue m = abc();
    it = map_members::each(m);
  }
  // The iterator is the map's only remaining reference, and after a full collection it still
  // yields every entry.
  full_gc();
  EXPECT_EQ(rest(it), "a1 b2 c3 ");
}

TEST_F(MapIterTest, PrintingSurvivesAToSThatErasesTheEntryBeingPrinted) {
  // A static pointer lets the captureless hook reach the map.
  static ScriptValue* target;
  ScriptValue m = map_members::s_new();
  target = &m;
  map_members::insert(m, S("a"), I(1));
  map_members::insert(m, S("b"), ints({}));
  map_members::insert(m, S("obj"), map_members::each(m));  // printed through the hook
  map_members::insert(m, S("z"), I(2));
  container_hooks().send_to_s = [](const ScriptValue&) {
    map_members::erase(*target, ScriptString::make("obj"));
    map_members::erase(*target, ScriptString::make("a"));
    return ScriptString::make("it");
  };
  // The first print still shows "a", printed before the hook ran, and "obj", erased while its text
  // was being made, then goes on to "z". The second print shows what the hook left.
  EXPECT_EQ(text(map_members::to_s(m)), "[a:1, b:[], obj:it, z:2]");
  EXPECT_EQ(text(map_members::to_s(m)), "[b:[], z:2]");
}

}  // namespace
