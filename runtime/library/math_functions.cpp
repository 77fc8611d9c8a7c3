#include "runtime/library/math_functions.h"

#include <bit>
#include <cmath>

#include "runtime/bind/bind.h"
#include "runtime/library/random_generator.h"

namespace {
// Every C-library member evaluates in double and rounds its result once, so
// a Float argument and the Int it came from give the same bits.
template <double (*F)(double)>
float unary(const ScriptValue&, double x) {
    return static_cast<float>(F(x));
}
template <double (*F)(double, double)>
float binary(const ScriptValue&, double x, double y) {
    return static_cast<float>(F(x, y));
}

// The std overload sets cannot be taken by address; these pin the double ones.
double c_acos(double x) { return std::acos(x); }
double c_asin(double x) { return std::asin(x); }
double c_atan(double x) { return std::atan(x); }
double c_ceil(double x) { return std::ceil(x); }
double c_cos(double x) { return std::cos(x); }
double c_exp(double x) { return std::exp(x); }
double c_floor(double x) { return std::floor(x); }
double c_log(double x) { return std::log(x); }
double c_sin(double x) { return std::sin(x); }
double c_sqrt(double x) { return std::sqrt(x); }
double c_tan(double x) { return std::tan(x); }
double c_atan2(double y, double x) { return std::atan2(y, x); }
double c_pow(double x, double y) { return std::pow(x, y); }

ScriptValue abs_member(const ScriptValue&, const ScriptValue& v) { return math_abs(v); }
ScriptValue max_member(const ScriptValue&, const ScriptValue& a, const ScriptValue& b) { return math_max(a, b); }
ScriptValue min_member(const ScriptValue&, const ScriptValue& a, const ScriptValue& b) { return math_min(a, b); }
float random_member(const ScriptValue&) { return random_next(); }
float random_range_member(const ScriptValue&, float a, float b) { return random_next_in(a, b); }

bool is_number(const ScriptValue& v) { return v.is_int() || v.is_float(); }
float as_number(const ScriptValue& v) { return v.is_int() ? static_cast<float>(v.int_bits()) : v.float_bits(); }

// Both comparisons ask only "a < b", so a NaN on either side keeps `max` at
// a and sends `min` to b, and equal values of different types are told apart
// only by which side they are on.
bool number_less(const ScriptValue& a, const ScriptValue& b) {
    if (a.is_int() && b.is_int()) return a.int_bits() < b.int_bits();
    return as_number(a) < as_number(b);
}
}  // namespace

// The most negative Int has no positive counterpart and wraps to itself; a
// negative zero is not below zero and so stays negative.
ScriptValue math_abs(const ScriptValue& value) {
    if (value.is_int()) {
        int32_t i = value.int_bits();
        return i < 0 ? ScriptValue::from_int(static_cast<int32_t>(0u - static_cast<uint32_t>(i))) : value;
    }
    if (value.is_float()) {
        float f = value.float_bits();
        return f < 0.0f ? ScriptValue::from_float(-f) : value;
    }
    return ScriptValue::from_int(0);
}

ScriptValue math_max(const ScriptValue& a, const ScriptValue& b) {
    if (!is_number(a) || !is_number(b)) return ScriptValue();
    return number_less(a, b) ? b : a;
}

ScriptValue math_min(const ScriptValue& a, const ScriptValue& b) {
    if (!is_number(a) || !is_number(b)) return ScriptValue();
    return number_less(a, b) ? a : b;
}

void bind_math_members(Class* math) {
    bind<&unary<&c_acos>>(math, "acos");
    bind<&unary<&c_asin>>(math, "asin");
    bind<&unary<&c_atan>>(math, "atan");
    bind<&unary<&c_ceil>>(math, "ceil");
    bind<&unary<&c_cos>>(math, "cos");
    bind<&unary<&c_exp>>(math, "exp");
    bind<&unary<&c_floor>>(math, "floor");
    bind<&unary<&c_log>>(math, "log");
    bind<&unary<&c_sin>>(math, "sin");
    bind<&unary<&c_sqrt>>(math, "sqrt");
    bind<&unary<&c_tan>>(math, "tan");
    bind<&binary<&c_atan2>>(math, "atan2");
    bind<&binary<&c_pow>>(math, "pow");
    bind<&abs_member>(math, "abs");
    bind<&max_member>(math, "max");
    bind<&min_member>(math, "min");
    bind<&random_member>(math, "random");
    bind<&random_range_member>(math, "random_range");
    math->define_member(ScriptIdentifier("PI"), ScriptValue::from_float(std::bit_cast<float>(MATH_PI_BITS)));
    math->define_member(ScriptIdentifier("E"), ScriptValue::from_float(std::bit_cast<float>(MATH_E_BITS)));
}
