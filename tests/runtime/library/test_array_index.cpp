/*
 * Calls the script array members in array_members directly on array values and checks index rules,
 * count checks and storage growth. Negative positions count back from the end. Every failing call
 * must leave error XRE1020, read through take_error, and leave the array's elements unchanged.
 * Values are built and read with the container fixture's helpers I, ints, ints_of and array_of.
 */
#include <climits>

#include "container_fixture.h"

namespace {

class ArrayIndex : public ContainerTest {};

TEST_F(ArrayIndex, NewArrayAndResizeFillWithUndefined) {
  // s_new(3) and the resize to 5 fill each new slot with undefined. s_new with no argument makes
  // an empty array.
  ScriptValue a = array_members::s_new(I(3));
  EXPECT_EQ(array_of(a)->length(), 3);
  array_members::resize(a, I(5));
  ASSERT_EQ(array_of(a)->length(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(array_of(a)->elements[i].is_undefined()) << i;
  EXPECT_EQ(to_s(a), "[undefined, undefined, undefined, undefined, undefined]");
  EXPECT_EQ(array_of(array_members::s_new())->length(), 0);
}

TEST_F(ArrayIndex, ReadsAndWritesCountNegativePositionsFromTheEnd) {
  struct Case {
    int32_t i;
    int32_t expected;
  };  // 0: an index error
  // For length 3, valid indices run from -3 to 2, so -1 reads 30 and -3 reads 10. An expected 0
  // marks the failing cases, which works because no element is 0. op_set_at with -2 writes index
  // 1, and index 3 fails.
  const Case cases[] = {{0, 10}, {2, 30}, {-1, 30}, {-3, 10}, {3, 0}, {-4, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
  ScriptValue a = ints({10, 20, 30});
  for (const Case& c : cases) {
    ScriptValue got = array_members::op_at(a, I(c.i));
    if (c.expected) {
      EXPECT_EQ(got.as_int(), c.expected) << c.i;
      EXPECT_EQ(take_error(), "") << c.i;
    } else {
      EXPECT_TRUE(got.is_undefined()) << c.i;
      EXPECT_EQ(take_error(), "XRE1020") << c.i;
    }
  }
  array_members::op_set_at(a, I(-2), I(99));
  array_members::op_set_at(a, I(3), I(77));
  EXPECT_EQ(take_error(), "XRE1020");
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{10, 99, 30}));
}

TEST_F(ArrayIndex, InsertCountsNegativePositionsFromLengthPlusOne) {
  struct Case {
    int32_t i;
    std::vector<int32_t> after;
    bool error;
  };
  // Insert accepts positions 0 to length. A negative i means length + 1 + i, so -1 is 3, which
  // appends, and -4 is 0. Positions 4, -5 and INT_MIN fail.
  const Case cases[] = {
      {-1, {10, 20, 30, 40}, false}, {0, {40, 10, 20, 30}, false}, {3, {10, 20, 30, 40}, false},
      {-4, {40, 10, 20, 30}, false}, {4, {10, 20, 30}, true},      {-5, {10, 20, 30}, true},
      {INT_MIN, {10, 20, 30}, true},
  };
  for (const Case& c : cases) {
    ScriptValue a = ints({10, 20, 30});
    array_members::insert(a, I(c.i), I(40));
    EXPECT_EQ(ints_of(a), c.after) << c.i;
    EXPECT_EQ(take_error(), c.error ? "XRE1020" : "") << c.i;
  }
}

TEST_F(ArrayIndex, SliceSpliceAndEraseCheckTheirRanges) {
  struct Case {
    int32_t i, n;
    std::vector<int32_t> slice;
    bool error;
  };
  // slice(i, n) takes n elements from i, after a negative i is counted from the end, so (-2, 1)
  // gives {20}. A range past the end fails, as does a start below -3, a negative count, or 1 +
  // INT_MAX, which exceeds int32.
  const Case cases[] = {
      {-2, 1, {20}, false},        {1, 2, {20, 30}, false}, {2, 2, {}, true},
      {0, 3, {10, 20, 30}, false}, {3, 1, {}, true},        {-4, 1, {}, true},
      {0, -1, {}, true},           {1, INT_MAX, {}, true},  {INT_MIN, 1, {}, true},
  };
  for (const Case& c : cases) {
    ScriptValue a = ints({10, 20, 30});
    ScriptValue s = array_members::slice(a, I(c.i), I(c.n));
    if (c.error) {
      EXPECT_TRUE(s.is_null()) << c.i << "," << c.n;
      EXPECT_EQ(take_error(), "XRE1020");
    } else {
      EXPECT_EQ(ints_of(s), c.slice) << c.i << "," << c.n;
    }
    // splice is slice then erase: on success the rest remains, on error nothing changes.
    ScriptValue part = array_members::splice(a, I(c.i), I(c.n));
    EXPECT_EQ(take_error(), c.error ? "XRE1020" : "");
    if (!c.error) {
      EXPECT_EQ(ints_of(part), c.slice);
      // On success the array keeps 3 - n elements.
      EXPECT_EQ(int(ints_of(a).size()), 3 - c.n);
    } else {
      EXPECT_EQ(ints_of(a), (std::vector<int32_t>{10, 20, 30}));
    }
  }
}

TEST_F(ArrayIndex, EmptyRangesSliceWithoutCheckingButEraseStillChecks) {
  ScriptValue a = ints({10, 20, 30});
  // With a count of 0, slice returns an empty array even at 99. erase still checks its start, so
  // 99 fails and 1 passes.
  ScriptValue s = array_members::slice(a, I(99), I(0));
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(array_of(s)->length(), 0);
  array_members::erase(a, I(99), I(0));
  EXPECT_EQ(take_error(), "XRE1020");
  array_members::erase(a, I(1), I(0));
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(ints_of(array_members::splice(a, I(0), I(2))), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{30}));
}

TEST_F(ArrayIndex, EndsOfAnEmptyArrayRaise) {
  using Member = ScriptValue (*)(const ScriptValue&);
  // On an empty array, each of these returns undefined, raises XRE1020 and keeps the length at 0.
  const Member members[] = {array_members::pop_back, array_members::pop_front, array_members::front,
                            array_members::back};
  for (Member m : members) {
    ScriptValue a = new_array(0);
    EXPECT_TRUE(m(a).is_undefined());
    EXPECT_EQ(take_error(), "XRE1020");
    EXPECT_EQ(array_of(a)->length(), 0);
  }
}

TEST_F(ArrayIndex, BadCountsRaiseAndLeaveTheArrayAlone) {
  using Member = ScriptValue (*)(const ScriptValue&, const ScriptValue&);
  struct Case {
    Member member;
    int32_t n;
  };
  // upsize by MAX_LENGTH - 2 on three elements would reach MAX_LENGTH + 1, and downsize by 4
  // exceeds 3. Each bad count raises and leaves both the elements and the capacity untouched.
  // s_new returns null for the same kinds of counts.
  const Case cases[] = {
      {array_members::resize, -1},
      {array_members::resize, INT_MAX},
      {array_members::resize, Array::MAX_LENGTH + 1},
      {array_members::upsize, -1},
      {array_members::upsize, INT_MAX},
      {array_members::upsize, Array::MAX_LENGTH - 2},  // 3 already there
      {array_members::downsize, -1},
      {array_members::downsize, 4},
      {array_members::downsize, INT_MIN},
  };
  for (const Case& c : cases) {
    ScriptValue a = ints({1, 2, 3});
    int32_t capacity = array_of(a)->elements.capacity;
    c.member(a, I(c.n));
    EXPECT_EQ(take_error(), "XRE1020") << c.n;
    EXPECT_EQ(ints_of(a), (std::vector<int32_t>{1, 2, 3})) << c.n;
    EXPECT_EQ(array_of(a)->elements.capacity, capacity) << c.n;
  }
  for (int32_t n : {-1, INT_MIN, INT_MAX, Array::MAX_LENGTH + 1}) {
    EXPECT_TRUE(array_members::s_new(I(n)).is_null()) << n;
    EXPECT_EQ(take_error(), "XRE1020");
  }
}

TEST_F(ArrayIndex, ValidCountsGrowAndShrink) {
  // upsize by 2 gives 5, and downsize by 4 gives 1. downsize by 1 and resize to 0 then both empty
  // the array without error.
  ScriptValue a = ints({1, 2, 3});
  array_members::upsize(a, I(2));
  array_members::downsize(a, I(4));
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(ints_of(a), (std::vector<int32_t>{1}));
  array_members::downsize(a, I(1));
  array_members::resize(a, I(0));
  EXPECT_EQ(take_error(), "");
  EXPECT_EQ(array_of(a)->length(), 0);
}

TEST_F(ArrayIndex, SingleAppendsGrowCapacityByHalfPlusTwo) {
  ScriptValue a = new_array(0);
  std::vector<int32_t> capacities;
  // After capacity 1, each growth is the needed length plus half the old capacity plus 2: 2 + 0 +
  // 2 = 4, 5 + 2 + 2 = 9, 10 + 4 + 2 = 16, and 17 + 8 + 2 = 27.
  for (int i = 0; i < 27; ++i) {
    array_members::push_back(a, I(i));
    int32_t c = array_of(a)->elements.capacity;
    if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 4, 9, 16, 27}));
  array_members::clear(a);
  EXPECT_EQ(array_of(a)->elements.capacity, 27);  // clearing keeps the storage
}

}  // namespace
