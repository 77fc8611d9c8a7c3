/*
 * Creates and inspects range objects. The same ops table serves all four range classes, and each
 * object's class is set from the record it was built for. The ends are stored as values and the
 * `kind` bits record which ends are open. Integer ranges are reduced to a half-open span [begin,
 * end) in 64 bits, and membership tests are built on that span. Float ranges compare against the
 * stored ends directly.
 */
#include "runtime/iteration/range.h"

#include <new>

#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/core/memory.h"

namespace {
void free_range(ObjectHeader* object) {
  static_cast<RangeObject*>(object)->~RangeObject();
  runtime_free(object, sizeof(RangeObject));
}
void release_range(ObjectHeader* object) {
  auto* r = static_cast<RangeObject*>(object);
  r->left.reset();
  r->right.reset();
}
void visit_range(ObjectHeader* object, int delta) {
  auto* r = static_cast<RangeObject*>(object);
  r->visit_references(delta);
  gc_visit_value(delta, r->left);
  gc_visit_value(delta, r->right);
}
constexpr OpsTable make_range_ops() {
  OpsTable t = make_ops_table(&class_record_Range, 0, sizeof(RangeObject), true, free_range);
  t.release_members = release_range;
  t.visit_children = visit_range;
  return t;
}
}  // namespace

const OpsTable RangeObject::ops = make_range_ops();

RangeObject* range_of(const ScriptValue& value) {
  // One ops table covers every range class, so this accepts any of the four without checking which
  // class the object belongs to.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &RangeObject::ops) return nullptr;
  return static_cast<RangeObject*>(value.object());
}

ScriptValue new_range(HostClassRecord& record, const ScriptValue& left, const ScriptValue& right, int32_t kind) {
  auto* r = new (runtime_alloc(sizeof(RangeObject))) RangeObject();
  r->init(&RangeObject::ops, host_class(&record));
  r->left = left;
  r->right = right;
  r->kind = kind;
  return ScriptValue::adopt(r);
}

ScriptValue new_int_range(int32_t left, int32_t right, int32_t kind) {
  return new_range(class_record_IntRange, ScriptValue::from_int(left), ScriptValue::from_int(right), kind);
}

ScriptValue new_float_range(float left, float right, int32_t kind) {
  // The float ends are stored as given, and float_range_contains reads them back as doubles.
  return new_range(class_record_FloatRange, ScriptValue::from_float(left), ScriptValue::from_float(right), kind);
}

ScriptValue new_ch_range(const ScriptValue& left, const ScriptValue& right) {
  // A character range is always closed at both ends.
  return new_range(class_record_ChRange, left, right, RANGE_CLOSED);
}

// An open left end starts one past the stored value. For example, left 3 with
// RANGE_LEFT_OPEN_RIGHT_CLOSED gives begin 4.
int64_t int_range_begin(const RangeObject& range) { return int64_t(range.left.as_int()) + (range.left_open() ? 1 : 0); }

// A closed right end is included, so end is one past it. For example, right 7 closed gives end 8,
// and the span [4, 8) holds 4 to 7.
int64_t int_range_end(const RangeObject& range) { return int64_t(range.right.as_int()) + (range.right_open() ? 0 : 1); }

// Every Int is exact as a double, so one comparison serves Int and Float
// operands alike.
bool int_range_contains(const RangeObject& range, double x) {
  // Non-integer x are tested against the same span, so 7.5 lies inside [4, 8).
  return x >= double(int_range_begin(range)) && x < double(int_range_end(range));
}

bool float_range_contains(const RangeObject& range, double x) {
  double left = range.left.as_float();
  double right = range.right.as_float();
  // Open ends use strict comparisons and closed ends allow equality.
  bool above = range.left_open() ? x > left : x >= left;
  bool below = range.right_open() ? x < right : x <= right;
  return above && below;
}
