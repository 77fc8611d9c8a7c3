// The members of Range, IntRange, FloatRange and ChRange, and the range
// operators and membership tests of Int, Float and String.
#include "runtime/bind/bind.h"
#include "runtime/core/builtin_records.h"
#include "runtime/iteration/ch_range_steps.h"
#include "runtime/text/char_codes.h"
#include "runtime/vm/error.h"
#include "runtime/iteration/range.h"
#include "runtime/bind/range_bindings.h"
#include "runtime/iteration/range_iter.h"
#include "runtime/text/string_value.h"

namespace {
const ScriptValue zero = ScriptValue::from_int(0);

// Members are bound on the base class and reached by subclasses, so every
// member checks that `this` really is a range.
ScriptValue range_left(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? r->left : undefined_value;
}
ScriptValue range_right(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? r->right : undefined_value;
}
ScriptValue range_kind(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? ScriptValue::from_int(r->kind) : undefined_value;
}

// `begin` and `end` report the low 32 bits of the exact ends, as every
// script-visible Int does.
ScriptValue int_range_begin_member(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? ScriptValue::from_int(int32_t(uint32_t(uint64_t(int_range_begin(*r))))) : undefined_value;
}
ScriptValue int_range_end_member(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? ScriptValue::from_int(int32_t(uint32_t(uint64_t(int_range_end(*r))))) : undefined_value;
}
ScriptValue int_range_each(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? new_int_range_iter(int_range_begin(*r), int_range_end(*r)) : undefined_value;
}
ScriptValue ch_range_each(const ScriptValue& self) {
  RangeObject* r = range_of(self);
  return r ? new_ch_range_iter(r->left, r->right) : undefined_value;
}

ScriptValue make_range(const ScriptValue&, const ScriptValue& left, const ScriptValue& right, int32_t kind) {
  return new_range(class_record_Range, left, right, kind);
}
ScriptValue make_int_range(const ScriptValue&, int32_t left, int32_t right, int32_t kind) {
  return new_int_range(left, right, kind);
}
ScriptValue make_float_range(const ScriptValue&, float left, float right, int32_t kind) {
  return new_float_range(left, right, kind);
}
ScriptValue make_ch_range(const ScriptValue&, const ScriptValue& left, const ScriptValue& right) {
  return new_ch_range(left, right);
}

// --- operators of the value classes -------------------------------------------------------

ScriptValue int_range_op(const ScriptValue& self, int32_t right, int32_t kind) {
  return new_int_range(self.as_int(), right, kind);
}
ScriptValue int_to_float_range_op(const ScriptValue& self, float right, int32_t kind) {
  return new_float_range(float(self.as_int()), right, kind);
}
ScriptValue float_range_op(const ScriptValue& self, float right, int32_t kind) {
  return new_float_range(self.as_float(), right, kind);
}

// A number as the range classes compare it: an Int against a FloatRange is
// first made a Float, like every Int-Float mix.
double as_number(const ScriptValue& x) { return x.is_int() ? double(x.int_bits()) : double(x.as_float()); }

bool in_int_range(const ScriptValue& self, const ScriptValue& range) {
  RangeObject* r = range_of(range);
  return r && int_range_contains(*r, as_number(self));
}
bool in_float_range(const ScriptValue& self, const ScriptValue& range) {
  RangeObject* r = range_of(range);
  double x = self.is_int() ? double(float(self.int_bits())) : double(self.as_float());
  return r && float_range_contains(*r, x);
}

// A string is in a character range when it lies between its ends in
// character-code order.
bool in_ch_range(const ScriptValue& self, const ScriptValue& range) {
  RangeObject* r = range_of(range);
  return r && ch_range_contains(r->left, r->right, self);
}

// Only closed ranges of single characters can be stepped; anything else
// still gives a range (of empty strings) after the error.
ScriptValue string_range_op(const ScriptValue& self, const ScriptValue& right, int32_t kind) {
  if (kind != RANGE_CLOSED) {
    raise_error("RuntimeError", "XRE1025");
    return new_ch_range(empty_string, empty_string);
  }
  StringBytes a(self), b(right);
  if (!a.value().is_string() || !b.value().is_string() || !is_single_character(a.data(), a.size()) ||
      !is_single_character(b.data(), b.size())) {
    raise_error("RuntimeError", "XRE1023");
    return new_ch_range(empty_string, empty_string);
  }
  return new_ch_range(self, right);
}
}  // namespace

void bind_range_members(Class* klass) {
  bind<range_left>(klass, "left");
  bind<range_right>(klass, "right");
  bind<range_kind>(klass, "kind");
  klass->define_member(ScriptIdentifier("CLOSED"), ScriptValue::from_int(RANGE_CLOSED));
  klass->define_member(ScriptIdentifier("LEFT_CLOSED_RIGHT_OPEN"), ScriptValue::from_int(RANGE_LEFT_CLOSED_RIGHT_OPEN));
  klass->define_member(ScriptIdentifier("LEFT_OPEN_RIGHT_CLOSED"), ScriptValue::from_int(RANGE_LEFT_OPEN_RIGHT_CLOSED));
  klass->define_member(ScriptIdentifier("OPEN"), ScriptValue::from_int(RANGE_OPEN));
}

void bind_int_range_members(Class* klass) {
  bind<int_range_begin_member>(klass, "begin");
  bind<int_range_end_member>(klass, "end");
  bind<int_range_each>(klass, "each");
}

void bind_float_range_members(Class*) {}

void bind_ch_range_members(Class* klass) { bind<ch_range_each>(klass, "each"); }

void bind_range_constructor(Class* klass) { bind_constructor<make_range>(klass, {{"kind", zero}}); }
void bind_int_range_constructor(Class* klass) { bind_constructor<make_int_range>(klass, {{"kind", zero}}); }
void bind_float_range_constructor(Class* klass) { bind_constructor<make_float_range>(klass, {{"kind", zero}}); }
void bind_ch_range_constructor(Class* klass) { bind_constructor<make_ch_range>(klass); }

void bind_int_range_operators(Class* klass) {
  bind_keyed<int_range_op>(klass, "op_range", &class_record_Int);
  bind_keyed<int_to_float_range_op>(klass, "op_range", &class_record_Float);
  bind_keyed<in_int_range>(klass, "op_in", &class_record_IntRange);
  bind_keyed<in_float_range>(klass, "op_in", &class_record_FloatRange);
}

void bind_float_range_operators(Class* klass) {
  bind_keyed<float_range_op>(klass, "op_range", &class_record_Float);
  bind_keyed<float_range_op>(klass, "op_range", &class_record_Int);
  bind_keyed<in_int_range>(klass, "op_in", &class_record_IntRange);
  bind_keyed<in_float_range>(klass, "op_in", &class_record_FloatRange);
}

void bind_string_range_operators(Class* klass) {
  bind_keyed<string_range_op>(klass, "op_range", &StringBody::host_class);
  bind_keyed<in_ch_range>(klass, "op_in", &class_record_ChRange);
}
