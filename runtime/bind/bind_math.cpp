// `Math` (named "math" in `builtin`): the C library's floating-point
// functions, abs/max/min over both number types, the generator and the
// constants PI and E. Members are called on the class object itself.
#include <bit>
#include <cmath>

#include "runtime/bind/bind.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/library/math_functions.h"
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

// A Float parameter's value as the call's type check leaves it (an Int
// becomes the nearest Float); false for anything else, which the general
// call reports.
bool float_argument(const ScriptValue& v, double* out) {
  if (v.is_float())
    *out = double(v.float_bits());
  else if (v.is_int())
    *out = double(float(v.int_bits()));
  else
    return false;
  return true;
}

// The frameless ways of the C-library members: the same conversions and the
// same single rounding, for the calls whose arguments are numbers.
template <double (*F)(double)>
int unary_direct(const ScriptValue&, const ScriptValue* args, int, ScriptValue* results) {
  double x;
  if (!float_argument(args[0], &x)) return -1;
  results[0] = ScriptValue::from_float(static_cast<float>(F(x)));
  return 1;
}
template <double (*F)(double, double)>
int binary_direct(const ScriptValue&, const ScriptValue* args, int, ScriptValue* results) {
  double x, y;
  if (!float_argument(args[0], &x) || !float_argument(args[1], &y)) return -1;
  results[0] = ScriptValue::from_float(static_cast<float>(F(x, y)));
  return 1;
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
// Their frameless ways: any arguments, nothing raised.
int abs_direct(const ScriptValue&, const ScriptValue* args, int, ScriptValue* results) {
  results[0] = math_abs(args[0]);
  return 1;
}
int max_direct(const ScriptValue&, const ScriptValue* args, int, ScriptValue* results) {
  results[0] = math_max(args[0], args[1]);
  return 1;
}
int min_direct(const ScriptValue&, const ScriptValue* args, int, ScriptValue* results) {
  results[0] = math_min(args[0], args[1]);
  return 1;
}
float random_member(const ScriptValue&) { return random_next(); }
float random_range_member(const ScriptValue&, float a, float b) { return random_next_in(a, b); }

}  // namespace

void bind_math_members(Class* math) {
  bind_direct<&unary<&c_acos>, &unary_direct<&c_acos>>(math, "acos");
  bind_direct<&unary<&c_asin>, &unary_direct<&c_asin>>(math, "asin");
  bind_direct<&unary<&c_atan>, &unary_direct<&c_atan>>(math, "atan");
  bind_direct<&unary<&c_ceil>, &unary_direct<&c_ceil>>(math, "ceil");
  bind_direct<&unary<&c_cos>, &unary_direct<&c_cos>>(math, "cos");
  bind_direct<&unary<&c_exp>, &unary_direct<&c_exp>>(math, "exp");
  bind_direct<&unary<&c_floor>, &unary_direct<&c_floor>>(math, "floor");
  bind_direct<&unary<&c_log>, &unary_direct<&c_log>>(math, "log");
  bind_direct<&unary<&c_sin>, &unary_direct<&c_sin>>(math, "sin");
  bind_direct<&unary<&c_sqrt>, &unary_direct<&c_sqrt>>(math, "sqrt");
  bind_direct<&unary<&c_tan>, &unary_direct<&c_tan>>(math, "tan");
  bind_direct<&binary<&c_atan2>, &binary_direct<&c_atan2>>(math, "atan2");
  bind_direct<&binary<&c_pow>, &binary_direct<&c_pow>>(math, "pow");
  bind_direct<&abs_member, &abs_direct>(math, "abs");
  bind_direct<&max_member, &max_direct>(math, "max");
  bind_direct<&min_member, &min_direct>(math, "min");
  bind<&random_member>(math, "random");
  bind<&random_range_member>(math, "random_range");
  math->define_member(ScriptIdentifier("PI"), ScriptValue::from_float(std::bit_cast<float>(MATH_PI_BITS)));
  math->define_member(ScriptIdentifier("E"), ScriptValue::from_float(std::bit_cast<float>(MATH_E_BITS)));
}
