/*
 * Tests the Math members, called by name through the namespace fixture. Constants and the
 * one-argument C-library functions are compared bit for bit with the C function evaluated in
 * double and rounded once to Float, with Int arguments converted first. atan2 and pow are checked
 * on signed zeros, NaN and overflow. abs keeps an Int or a Float's type, max and min return one of
 * their arguments, and bad arguments leave a pending error key. Comparing raw bits through bits_of
 * is what separates negative zero from zero and pins exact rounding.
 */
#include <bit>
#include <cmath>
#include <limits>

#include "namespace_fixture.h"
#include "runtime/core/builtin_records.h"
#include "runtime/library/math_functions.h"
#include "runtime/text/string_value.h"

namespace {

class MathFunctions : public NamespaceTest {
 protected:
  // Calls the named Math member with the given arguments through the fixture's call.
  static ScriptValue math(const char* name, std::initializer_list<ScriptValue> args) {
    return call(&class_record_Math, name, args);
  }
};

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Reinterprets a Float's bits as a 32-bit word, so -0.0 and 0.0 differ and every rounding
// difference shows.
uint32_t bits_of(const ScriptValue& v) { return std::bit_cast<uint32_t>(v.float_bits()); }

TEST_F(MathFunctions, ConstantsHaveTheirExactBits) {
  EXPECT_EQ(bits_of(member_of(&class_record_Math, "PI")), 0x40490FDBu);
  EXPECT_EQ(bits_of(member_of(&class_record_Math, "E")), 0x402DF854u);
  // PI must also be a Float value, not just a value with the right bits.
  EXPECT_TRUE(member_of(&class_record_Math, "PI").is_float());
}

// Each C-library member against the C function evaluated in double and
// rounded once, over ordinary values, Int arguments and the special values.
TEST_F(MathFunctions, LibraryFunctionsRoundTheDoubleResultOnce) {
  struct Case {
    const char* name;
    double (*reference)(double);
  };
  const Case cases[] = {
      {"acos", [](double x) { return std::acos(x); }},   {"asin", [](double x) { return std::asin(x); }},
      {"atan", [](double x) { return std::atan(x); }},   {"ceil", [](double x) { return std::ceil(x); }},
      {"cos", [](double x) { return std::cos(x); }},     {"exp", [](double x) { return std::exp(x); }},
      {"floor", [](double x) { return std::floor(x); }}, {"log", [](double x) { return std::log(x); }},
      {"sin", [](double x) { return std::sin(x); }},     {"sqrt", [](double x) { return std::sqrt(x); }},
      {"tan", [](double x) { return std::tan(x); }},
  };
  const float inputs[] = {0.0f,       -0.0f, 0.5f,   -0.5f,  1.0f,  -1.0f, 0.1f, 2.5f,
                          3.1415927f, 88.7f, 100.0f, 1e-30f, 1e30f, INF,   -INF, NaN};
  for (const Case& c : cases) {
    for (float x : inputs) {
      ScriptValue r = math(c.name, {F(x)});
      ASSERT_TRUE(r.is_float()) << c.name << "(" << x << ")";
      // The C function works in double and the result is narrowed to float only once, at the end;
      // the member must give exactly these bits.
      float expected = static_cast<float>(c.reference(static_cast<double>(x)));
      // A NaN result is checked with isnan, since a NaN can have more than one bit pattern.
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(r.float_bits())) << c.name << "(" << x << ")";
      else
        EXPECT_EQ(bits_of(r), std::bit_cast<uint32_t>(expected)) << c.name << "(" << x << ")";
    }
    // An Int argument is converted first and gives the same bits.
    EXPECT_EQ(bits_of(math(c.name, {I(3)})), bits_of(math(c.name, {F(3.0f)}))) << c.name;
  }
}

TEST_F(MathFunctions, EdgeValuesFromTheLibrary) {
  struct Case {
    const char* name;
    ScriptValue x;
    uint32_t bits;
  };
  const Case cases[] = {
      {"sqrt", F(-0.0f), 0x80000000u},                                  // negative zero survives
      {"sqrt", I(4), 0x40000000u},      {"log", F(0.0f), 0xFF800000u},  // -inf
      {"log", I(1), 0x00000000u},       {"exp", F(INF), 0x7F800000u},
      {"exp", F(-INF), 0x00000000u},    {"exp", F(100.0f), 0x7F800000u},  // finite in double, too large for a Float
      {"exp", I(1), 0x402DF854u},                                         // E itself
      {"floor", F(-0.5f), 0xBF800000u}, {"ceil", F(-0.5f), 0x80000000u},
      {"ceil", I(3), 0x40400000u},                                     // an Int gives a Float
      {"floor", I(3), 0x40400000u},     {"acos", I(-1), 0x40490FDBu},  // PI
      {"asin", I(1), 0x3FC90FDBu},      {"sin", F(-0.0f), 0x80000000u},
      {"cos", I(0), 0x3F800000u},
  };
  for (const Case& c : cases) {
    ScriptValue r = math(c.name, {c.x});
    ASSERT_TRUE(r.is_float()) << c.name;
    EXPECT_EQ(bits_of(r), c.bits) << c.name;
  }
  // -2 lies outside the domain of each of these four, so each gives NaN.
  for (const char* name : {"sqrt", "log", "acos", "asin"})
    EXPECT_TRUE(std::isnan(math(name, {I(-2)}).float_bits())) << name;
  EXPECT_TRUE(std::isnan(math("sin", {F(INF)}).float_bits()));
}

TEST_F(MathFunctions, TwoArgumentFunctions) {
  struct Case {
    const char* name;
    ScriptValue a, b;
    uint32_t bits;
  };
  const Case cases[] = {
      {"atan2", F(0.0f), F(-0.0f), 0x40490FDBu},                                     // PI
      {"atan2", F(-0.0f), I(-1), 0xC0490FDBu},                                       // -PI
      {"atan2", I(1), I(0), 0x3FC90FDBu},                                            // PI / 2
      {"atan2", F(-0.0f), F(0.0f), 0x80000000u}, {"pow", I(2), I(10), 0x44800000u},  // 1024
      {"pow", F(0.0f), I(-1), 0x7F800000u},      {"pow", F(NaN), I(0), 0x3F800000u},
      {"pow", I(1), F(NaN), 0x3F800000u},        {"pow", I(10), I(39), 0x7F800000u},  // beyond the largest Float
      {"pow", F(2.0f), F(-149.0f), 0x00000001u},                                      // the smallest subnormal
  };
  for (const Case& c : cases) {
    ScriptValue r = math(c.name, {c.a, c.b});
    ASSERT_TRUE(r.is_float()) << c.name;
    EXPECT_EQ(bits_of(r), c.bits) << c.name;
  }
  // A negative base with a non-integer exponent gives NaN.
  EXPECT_TRUE(std::isnan(math("pow", {I(-8), F(1.0f / 3.0f)}).float_bits()));
  // An ordinary pair checked against the double reference rounded once, as for the one-argument
  // functions.
  EXPECT_EQ(bits_of(math("atan2", {F(0.3f), F(-2.5f)})),
            std::bit_cast<uint32_t>(static_cast<float>(std::atan2(double(0.3f), double(-2.5f)))));
}

TEST_F(MathFunctions, AbsKeepsTheType) {
  // Non-numbers such as text, the default value and a Bool give Int 0 instead of raising, as the
  // empty pending key after the loop confirms.
  const std::pair<ScriptValue, ScriptValue> cases[] = {
      {I(-3), I(3)},         {I(3), I(3)},
      {I(0), I(0)},          {I(INT32_MIN), I(INT32_MIN)},  // wraps to itself
      {F(2.5f), F(2.5f)},    {F(-2.5f), F(2.5f)},
      {F(-0.0f), F(-0.0f)},  // not below zero
      {F(-INF), F(INF)},     {ScriptString("abc"), I(0)},
      {ScriptValue(), I(0)}, {ScriptValue::from_bool(true), I(0)},
  };
  for (const auto& [in, out] : cases) EXPECT_TRUE(same(math("abs", {in}), out)) << bits_of(in);
  // A NaN stays NaN rather than becoming a number.
  EXPECT_TRUE(std::isnan(math("abs", {F(NaN)}).float_bits()));
  EXPECT_EQ(pending_key(), "");
}

TEST_F(MathFunctions, MaxAndMinGiveTheChosenArgumentItself) {
  struct Case {
    ScriptValue a, b, max, min;
  };
  const ScriptValue nan = F(NaN);
  // The cases fit max returning b only when a < b, else a, and min returning a only when a < b,
  // else b. So ties and comparisons with a NaN go to a for max and to b for min. A non-number on
  // either side gives the default value without a pending error.
  const Case cases[] = {
      {I(1), I(2), I(2), I(1)},
      {I(2), I(2), I(2), I(2)},
      {I(-5), I(INT32_MIN), I(-5), I(INT32_MIN)},
      {I(2), F(2.0f), I(2), F(2.0f)},  // equal: max keeps a, min takes b
      {F(2.0f), I(2), F(2.0f), I(2)},
      {I(3), F(2.5f), I(3), F(2.5f)},
      {F(-0.0f), F(0.0f), F(-0.0f), F(0.0f)},
      {nan, I(1), nan, I(1)},  // with a NaN a < b is false
      {I(1), nan, I(1), nan},
      {I(16777217), F(16777216.0f), I(16777217), F(16777216.0f)},  // compared as Floats: equal
      {I(1), ScriptString("x"), ScriptValue(), ScriptValue()},
      {ScriptValue(), I(1), ScriptValue(), ScriptValue()},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same(math("max", {c.a, c.b}), c.max)) << bits_of(c.a) << " " << bits_of(c.b);
    EXPECT_TRUE(same(math("min", {c.a, c.b}), c.min)) << bits_of(c.a) << " " << bits_of(c.b);
  }
  EXPECT_EQ(pending_key(), "");
}

TEST_F(MathFunctions, ArgumentsAreChecked) {
  // A text argument is rejected even when it reads as a number: the result is undefined and a
  // pending error key is set.
  EXPECT_TRUE(math("sin", {ScriptString("1")}).is_undefined());
  EXPECT_EQ(pending_key(), "XRE1001");
  // Clearing the pending error after each check means the next check sees only its own.
  clear_pending();
  // Too few arguments, one for pow and none for abs, also leave a pending error.
  math("pow", {I(1)});
  EXPECT_FALSE(pending_key().empty());
  clear_pending();
  math("abs", {});
  EXPECT_FALSE(pending_key().empty());
}

}  // namespace
