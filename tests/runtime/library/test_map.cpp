/*
 * Tests the script Map container through the map_members entry points and through the map object
 * underneath them. It covers which values count as the same key: the forms of one text do, an Int
 * and a Float do not, and neither do two arrays that are equal but distinct. It checks that
 * insertion order survives replacement, erasure and the reuse of holes, and how the bucket table
 * grows. It also checks cloning, concatenation, printing of self-containing maps and the
 * collection of cycles. Each test builds its own maps with s_new or map_of_pairs, so no map is
 * shared between tests.
 */
#include <iterator>
#include <string>

#include "container_fixture.h"
#include "runtime/object/full_collection.h"
#include "runtime/text/identifiers.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/library/map_methods.h"

namespace {

// Helpers for the cases below. map_of_pairs inserts pairs in the order given, so a repeated key
// replaces its value and keeps its first place. map_text prints through the script to_s, which
// lists entries in insertion order, the order most assertions check.
class MapTest : public ContainerTest {
 protected:
  static ScriptValue map_of_pairs(std::initializer_list<std::pair<const char*, int32_t>> pairs) {
    ScriptValue m = map_members::s_new();
    for (auto& [k, v] : pairs) map_members::insert(m, S(k), I(v));
    return m;
  }
  static std::string map_text(const ScriptValue& m) { return text(map_members::to_s(m)); }
};

TEST_F(MapTest, StringKeysAreOneKeyPerTextWhateverTheirForm) {
  ScriptValue m = map_members::s_new();
  // concat_values gives a heap string, as the next line asserts, so the lookups that follow use
  // the heap, literal and identifier forms of one text.
  ScriptValue heap = concat_values(S("ab"), S("cd"));
  ASSERT_EQ(heap.type(), uint32_t(TYPE_HEAP_STRING));
  map_of(m)->insert(heap, I(1));
  EXPECT_EQ(map_members::op_at(m, ScriptString::from_literal("abcd")).as_int(), 1);
  EXPECT_EQ(map_members::op_at(m, ScriptIdentifier("abcd")).as_int(), 1);
  // The literal form replaces the value under the existing heap key instead of adding a second
  // entry, so the size stays 1 and a lookup by the heap value sees 2.
  map_of(m)->insert(ScriptString::from_literal("abcd"), I(2));
  EXPECT_EQ(map_of(m)->size(), 1u);
  EXPECT_EQ(map_of(m)->lookup(heap).as_int(), 2);
  // Int 1 and Float 1.0 are different keys; so are equal but distinct arrays.
  map_of(m)->insert(I(1), S("int"));
  // With no default set, a missing key reads as undefined, so the Int 1 key just inserted does not
  // answer for Float 1.0.
  EXPECT_TRUE(map_of(m)->lookup(ScriptValue::from_float(1.0f)).is_undefined());
  ScriptValue a = ints({1}), b = ints({1});
  map_of(m)->insert(a, I(5));
  EXPECT_TRUE(map_of(m)->lookup(b).is_undefined());
  EXPECT_EQ(map_of(m)->lookup(a).as_int(), 5);
}

TEST_F(MapTest, LongKeysAndManyDistinctKeysStayApart) {
  ScriptValue m = map_members::s_new();
  // The two keys are 100001 characters long and differ only in the last one, so they stay two
  // entries only if the whole text takes part in hashing and comparison.
  std::string long_a(100000, 'x'), long_b = long_a;
  long_a += 'a';
  long_b += 'b';
  map_of(m)->insert(ScriptString::make(long_a), I(1));
  map_of(m)->insert(ScriptString::make(long_b), I(2));
  EXPECT_EQ(map_of(m)->size(), 2u);
  EXPECT_EQ(map_of(m)->lookup(ScriptString::make(long_a)).as_int(), 1);
  EXPECT_EQ(map_of(m)->lookup(ScriptString::make(long_b)).as_int(), 2);
  const int n = 20000;
  // Twenty thousand more keys make the table grow many times; afterwards every 997th one is looked
  // up, which samples the whole range.
  for (int i = 0; i < n; ++i) map_of(m)->insert(ScriptString::make("key number " + std::to_string(i)), I(i));
  EXPECT_EQ(map_of(m)->size(), uint32_t(n + 2));
  for (int i = 0; i < n; i += 997)
    EXPECT_EQ(map_of(m)->lookup(ScriptString::make("key number " + std::to_string(i))).as_int(), i);
}

TEST_F(MapTest, InsertionOrderSurvivesReplacementAndErasure) {
  // The second "a" keeps the first one's position and takes the new value 3.
  ScriptValue m = map_of_pairs({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(map_text(m), "[a:3, b:2]");
  struct Case {
    const char* erase;
    const char* after;
  };
  // Erasing the first, the last or a middle key leaves the others in their order; erasing a
  // missing key ("zz") changes nothing.
  const Case cases[] = {
      {"a", "[b:2, c:3, d:4]"}, {"d", "[a:1, b:2, c:3]"}, {"b", "[a:1, c:3, d:4]"}, {"zz", "[a:1, b:2, c:3, d:4]"}};
  for (const Case& c : cases) {
    ScriptValue m2 = map_of_pairs({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
    map_members::erase(m2, S(c.erase));
    EXPECT_EQ(map_text(m2), c.after) << c.erase;
  }
  for (const char* k : {"a", "b"}) map_members::erase(m, S(k));
  EXPECT_EQ(map_text(m), "[:]");
  EXPECT_TRUE(map_members::empty(m).truthy());
  // Once the map is empty, new keys are ordered only by when they were inserted, so z comes before
  // y.
  map_members::insert(m, S("z"), I(9));
  map_members::insert(m, S("y"), I(8));
  EXPECT_EQ(map_text(m), "[z:9, y:8]");
  map_members::clear(m);
  EXPECT_EQ(map_of(m)->size(), 0u);
  map_members::insert(m, S("x"), I(7));
  EXPECT_EQ(map_text(m), "[x:7]");
}

TEST_F(MapTest, BucketsGrowAtTheLoadLimit) {
  struct Step {
    int inserted;
    uint32_t buckets;
  };
  // Bucket counts go 5, 11, 23, 47, 95, 191, each twice the last plus one. The step points fit a
  // limit of four fifths of the count, rounded down. For example, 11 buckets take 8 keys and the
  // 9th grows the table to 23; 47 take 37, so 38 keys already need 95.
  const Step steps[] = {{4, 5}, {5, 11}, {8, 11}, {9, 23}, {18, 23}, {19, 47}, {38, 95}, {77, 191}};
  ScriptValue m = map_members::s_new();
  int inserted = 0;
  for (const Step& s : steps) {
    while (inserted < s.inserted) map_of(m)->insert(I(inserted++), I(0));
    EXPECT_EQ(map_of(m)->table.bucket_count, s.buckets) << s.inserted;
  }
  // clear keeps the grown bucket array; the loop then checks that no key from before is still
  // found in it.
  map_members::clear(m);
  EXPECT_EQ(map_of(m)->table.bucket_count, 191u);
  for (int i = 0; i < 77; ++i) EXPECT_EQ(map_of(m)->lookup(I(i)).is_undefined(), true);
}

TEST_F(MapTest, KeysOfEveryKindAreTheirOwnAndSurviveErasingOthers) {
  ScriptValue array = ints({1});
  // Twelve keys that a looser equality would merge: Int and Float one, the text "1", true, the
  // default value, undefined, Int zero, both signed Float zeros, the empty text, an array and a
  // host pointer.
  const ScriptValue keys[] = {I(1),
                              ScriptValue::from_float(1.0f),
                              S("1"),
                              ScriptValue::from_bool(true),
                              ScriptValue(),
                              ScriptValue::undefined(),
                              I(0),
                              ScriptValue::from_float(-0.0f),
                              ScriptValue::from_float(0.0f),
                              S(""),
                              array,
                              ScriptValue::make_bits(TYPE_HOST_POINTER, 1)};
  const int n = int(std::size(keys));
  // Each pass erases a different key, so every kind is checked both as the erased key and as a
  // neighbour that must survive.
  for (int erased = 0; erased < n; ++erased) {
    ScriptValue m = map_members::s_new();
    // A default lets an erased key read as "absent", which tells it apart from the key undefined,
    // whose stored value would otherwise look the same.
    map_members::set_default_value(m, S("absent"));
    for (int i = 0; i < n; ++i) map_of(m)->insert(keys[i], I(i));
    ASSERT_EQ(map_of(m)->size(), uint32_t(n));
    map_members::erase(m, keys[erased]);
    EXPECT_EQ(map_of(m)->size(), uint32_t(n - 1));
    for (int i = 0; i < n; ++i) {
      const ScriptValue& got = map_of(m)->lookup(keys[i]);
      if (i == erased)
        EXPECT_EQ(text(got), "absent") << erased;
      else
        EXPECT_EQ(got.as_int(), i) << erased << " " << i;
    }
    map_of(m)->insert(keys[erased], I(-1));  // back at the end
    EXPECT_EQ(map_of(m)->lookup(keys[erased]).as_int(), -1);
    // entry_end is one past the last used slot, so entry_end - 1 holds the newest insert: the
    // erased key went to the end, not back to its old slot.
    uint32_t last = map_of(m)->table.entry_end - 1;
    EXPECT_TRUE(ScriptValue::raw_equal(map_of(m)->entry(last).key, keys[erased])) << erased;
  }
}

// Erasing at the front while inserting at the back: the holes are reused,
// so the entry array stays the size of what is live.
TEST_F(MapTest, AQueueOfKeysKeepsItsStorageSmall) {
  ScriptValue m = map_members::s_new();
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    map_of(m)->insert(I(i), I(i));
    if (i >= 3) map_of(m)->erase(I(i - 3));
  }
  EXPECT_EQ(map_text(m), "[99997:99997, 99998:99998, 99999:99999]");
  // Only three keys are live at a time, so after 100000 inserts the capacity stays at 8 or less
  // only if the slots freed at the front are reclaimed.
  EXPECT_LE(map_of(m)->table.entry_capacity, 8u);
  for (int i = n - 1; i >= n - 3; --i) map_of(m)->erase(I(i));  // from the back
  // Erasing from the last key backwards takes entry_end down to 0: trailing erased slots are
  // dropped, not kept as holes.
  EXPECT_EQ(map_of(m)->table.entry_end, 0u);
  EXPECT_EQ(map_text(m), "[:]");
}

TEST_F(MapTest, ManyKeysWithEveryOtherOneErased) {
  ScriptValue m = map_members::s_new();
  const int n = 1 << 18;
  // 2^18 keys, spaced 7 apart; erasing every even index leaves 131072.
  for (int i = 0; i < n; ++i) map_of(m)->insert(I(i * 7), I(i));
  for (int i = 0; i < n; i += 2) map_of(m)->erase(I(i * 7));
  ASSERT_EQ(map_of(m)->size(), uint32_t(n / 2));
  for (int i = 0; i < n; i += 997) {
    const ScriptValue& got = map_of(m)->lookup(I(i * 7));
    if (i % 2)
      EXPECT_EQ(got.as_int(), i);
    else
      EXPECT_TRUE(got.is_undefined()) << i;
  }
  for (int i = 0; i < n; i += 2) map_of(m)->insert(I(i * 7), I(-i));  // all to the end
  int expected_odd = 1, expected_even = 0, seen = 0;
  // The walk uses first_live and next_live, which skip holes. The odd keys keep their first order,
  // and the re-inserted even keys follow in the order they came back.
  for (uint32_t p = map_of(m)->table.first_live; p < map_of(m)->table.entry_end; p = map_of(m)->next_live(p), ++seen) {
    int32_t key = map_of(m)->entry(p).key.as_int();
    if (seen < n / 2) {
      EXPECT_EQ(key, expected_odd * 7);
      expected_odd += 2;
    } else {
      EXPECT_EQ(key, expected_even * 7);
      expected_even += 2;
    }
    // Stops at the first mismatch, so a broken order is reported once instead of once for each of
    // up to 262144 entries.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(seen, n);
}

TEST_F(MapTest, PointerKeysDifferingOnlyInTheHighHalfHashApart) {
  ScriptValue low = ScriptValue::make_bits(TYPE_HOST_POINTER, 0x1000);
  // The two pointers differ only in bit 40, above the low 32 bits, so the hash has to mix the
  // upper half of the bits to tell them apart.
  ScriptValue high = ScriptValue::make_bits(TYPE_HOST_POINTER, 0x1000 | (uint64_t{1} << 40));
  EXPECT_NE(map_key_hash(low), map_key_hash(high));
  ScriptValue m = map_members::s_new();
  map_of(m)->insert(low, I(1));
  map_of(m)->insert(high, I(2));
  EXPECT_EQ(map_of(m)->lookup(low).as_int(), 1);
  EXPECT_EQ(map_of(m)->lookup(high).as_int(), 2);
}

// set_default_value changes what op_at gives for a missing key. clone copies the entries but not
// the default, and inserting into the clone leaves the original at one entry.
TEST_F(MapTest, DefaultValueIsUndefinedAndNotCloned) {
  ScriptValue m = map_of_pairs({{"a", 1}});
  EXPECT_TRUE(map_members::default_value(m).is_undefined());
  map_members::set_default_value(m, I(0));
  EXPECT_EQ(map_members::op_at(m, S("missing")).as_int(), 0);
  ScriptValue c = map_members::clone(m);
  EXPECT_TRUE(map_members::default_value(c).is_undefined());
  EXPECT_EQ(map_text(c), "[a:1]");
  map_members::insert(c, S("b"), I(2));
  EXPECT_EQ(map_of(m)->size(), 1u);
}

TEST_F(MapTest, ConcatenationAndAppendKeepOrder) {
  ScriptValue a = map_of_pairs({{"a", 1}, {"b", 2}});
  ScriptValue b = map_of_pairs({{"b", 20}, {"c", 30}});
  // For a key in both maps the right-hand value wins, but the key keeps the left map's place: b
  // shows 20 in second position.
  EXPECT_EQ(map_text(map_members::op_cat(a, b)), "[a:1, b:20, c:30]");
  EXPECT_EQ(map_text(a), "[a:1, b:2]");
  // op_cat_assign returns its left operand. Adding a map to itself changes nothing, since every
  // key already holds its own value.
  EXPECT_TRUE(ScriptValue::raw_equal(map_members::op_cat_assign(a, a), a));
  EXPECT_EQ(map_text(a), "[a:1, b:2]");
  map_members::append(a, a);
  map_members::op_cat_assign(a, b);
  EXPECT_EQ(map_text(a), "[a:1, b:20, c:30]");
  map_members::assign(a, a);  // cleared before its own iteration
  EXPECT_EQ(map_text(a), "[:]");
  map_members::assign(a, b);
  EXPECT_EQ(map_text(a), "[b:20, c:30]");
  map_members::append(a, ints({7}));  // an array's two-value loop: element and undefined
  EXPECT_EQ(map_text(a), "[b:20, c:30, 7:undefined]");
  // op_to_map on a map returns that same map, not a copy.
  EXPECT_TRUE(ScriptValue::raw_equal(map_members::op_to_map(a), a));
}

TEST_F(MapTest, SelfContainingMapsPrintAsEllipsis) {
  ScriptValue m = map_members::s_new();
  map_members::insert(m, S("me"), m);
  map_members::insert(m, I(1), ints({2}));
  // The entry holding the map itself prints as [...], and printing goes on to the next entry.
  EXPECT_EQ(map_text(m), "[me:[...], 1:[2]]");
  // Clearing removes the entry that held m, so m no longer holds itself.
  map_members::clear(m);
}

TEST_F(MapTest, CyclesThroughMapsAndIteratorsAreCollected) {
  // The MapIter class record is made first, and a throwaway map is made and collected, so objects
  // created on first use are already counted in before.
  host_class(&class_record_MapIter);
  ScriptValue warm = map_members::s_new();
  warm.reset();
  full_gc();
  uint32_t before = runtime().objects.object_count();
  {
    ScriptValue m = map_members::s_new();
    // The map is its own key and value, and its default holds an iterator that holds the map.
    // These objects can return the count to before only if the collector frees cycles.
    map_members::insert(m, m, m);
    ScriptValue it = map_members::each(m);
    map_members::set_default_value(m, it);
  }
  full_gc();
  EXPECT_EQ(runtime().objects.object_count(), before);
}

}  // namespace
