#include <bit>
#include <cmath>
#include <cstdint>

#include "namespace_fixture.h"
#include "runtime/core/builtin_records.h"
#include "runtime/library/random_generator.h"

namespace {

// The generator modelled apart from the runtime, in 64-bit arithmetic: the
// product kept to its low 32 bits, the quotient added, the sum masked.
struct Model {
  int64_t state = 1;
  float next() {
    uint64_t product = static_cast<uint64_t>(state) * 16807u;
    uint64_t sum = (product & 0xFFFFFFFFu) + static_cast<uint64_t>(state / 127773);
    state = static_cast<int64_t>(sum & 0x7FFFFFFFu);
    return static_cast<float>(std::ldexp(static_cast<double>(state), -31));
  }
};

class MathRandom : public NamespaceTest {
 protected:
  void SetUp() override {
    NamespaceTest::SetUp();
    set_random_state(RANDOM_INITIAL_STATE);
  }
  static ScriptValue random() { return call(&class_record_Math, "random"); }
  static ScriptValue random_range(const ScriptValue& a, const ScriptValue& b) {
    return call(&class_record_Math, "random_range", {a, b});
  }
};

TEST_F(MathRandom, FirstFiveResultsFromTheStart) {
  EXPECT_EQ(RANDOM_INITIAL_STATE, 1);
  Model model;
  for (int i = 0; i < 5; ++i) {
    ScriptValue r = random();
    ASSERT_TRUE(r.is_float());
    EXPECT_EQ(std::bit_cast<uint32_t>(r.float_bits()), std::bit_cast<uint32_t>(model.next())) << i;
    EXPECT_EQ(random_state(), model.state) << i;
  }
  // The first state is 16807, whose value is exact in a Float.
  Model first;
  first.next();
  EXPECT_EQ(first.state, 16807);
}

TEST_F(MathRandom, LongSequenceFollowsTheModel) {
  Model model;
  for (int i = 0; i < 20000; ++i) {
    float r = random_next();
    ASSERT_EQ(std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(model.next())) << i;
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
  }
}

// The step only approximates the Park-Miller remainder; the two sequences
// agree for a while and then part, so a "corrected" generator is caught.
TEST_F(MathRandom, NotTheParkMillerSequence) {
  int64_t park_miller = 1;
  Model model;
  int steps = 0;
  while (park_miller == model.state && steps < 1000000) {
    park_miller = park_miller * 16807 % 2147483647;
    model.next();
    ++steps;
  }
  ASSERT_NE(park_miller, model.state);
  // The runtime follows the model across the parting.
  for (int i = 0; i < steps; ++i) random_next();
  EXPECT_EQ(random_state(), model.state);
}

TEST_F(MathRandom, StepsFromEdgeStates) {
  for (int32_t s : {0, 1, 127772, 127773, 127774, 0x7FFFFFFF, 0x7FFFFFC0, 1043618065}) {
    Model model;
    model.state = s;
    model.next();
    EXPECT_EQ(random_step(s), model.state) << s;
  }
  EXPECT_EQ(random_step(0), 0);  // zero is a fixed point
}

TEST_F(MathRandom, TopStatesRoundToOne) {
  EXPECT_EQ(random_value_of(0x7FFFFFC0), 1.0f);  // 2^31 - 64
  EXPECT_EQ(random_value_of(0x7FFFFFFF), 1.0f);
  EXPECT_LT(random_value_of(0x7FFFFFBF), 1.0f);
  EXPECT_EQ(random_value_of(0), 0.0f);
}

TEST_F(MathRandom, RangeScalesOneStep) {
  struct Case {
    ScriptValue a, b;
  };
  const Case cases[] = {{F(2.0f), F(4.0f)}, {I(-10), I(10)},      {F(5.0f), F(-5.0f)},
                        {F(0.1f), F(0.3f)}, {F(7.25f), F(7.25f)}, {I(3), I(3)}};
  Model model;
  for (const Case& c : cases) {
    ScriptValue r = random_range(c.a, c.b);
    ASSERT_TRUE(r.is_float());
    long double a = c.a.is_int() ? c.a.int_bits() : c.a.float_bits();
    long double b = c.b.is_int() ? c.b.int_bits() : c.b.float_bits();
    float expected = static_cast<float>(a + static_cast<long double>(model.next()) * (b - a));
    EXPECT_EQ(std::bit_cast<uint32_t>(r.float_bits()), std::bit_cast<uint32_t>(expected));
    EXPECT_EQ(random_state(), model.state);
  }
}

TEST_F(MathRandom, RangeWithEqualEndsGivesThatEnd) {
  for (float a : {0.0f, 1.5f, -3.75e20f, 1e-40f}) {
    ScriptValue r = random_range(F(a), F(a));
    EXPECT_EQ(std::bit_cast<uint32_t>(r.float_bits()), std::bit_cast<uint32_t>(a));
  }
  // -0 + r * (+0) is +0: equal to the end, with the sign the sum gives.
  EXPECT_EQ(std::bit_cast<uint32_t>(random_range(F(-0.0f), F(-0.0f)).float_bits()), 0u);
}

TEST_F(MathRandom, RangeArgumentsAreFloats) {
  int32_t before = random_state();
  random_range(ScriptString("a"), F(1.0f));
  EXPECT_EQ(pending_key(), "XRE1001");
  EXPECT_EQ(random_state(), before);  // checked before the member runs
}

}  // namespace
