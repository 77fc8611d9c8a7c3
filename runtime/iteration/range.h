// Ranges: two ends and a kind saying which ends are open. `Range` holds any
// two values; `IntRange`, `FloatRange` and `ChRange` hold Ints, Floats and
// one-character strings. All four share one object layout; the class tells
// them apart.
#pragma once
#include <cstdint>

#include "runtime/core/builtin_records.h"
#include "runtime/core/script_object.h"

// Kind bits: bit 0 the right end is open (excluded), bit 1 the left end.
enum RangeKind : int32_t {
  RANGE_CLOSED = 0,
  RANGE_LEFT_CLOSED_RIGHT_OPEN = 1,
  RANGE_LEFT_OPEN_RIGHT_CLOSED = 2,
  RANGE_OPEN = 3,
};

struct RangeObject : ScriptObject {
  ScriptValue left;
  ScriptValue right;
  int32_t kind = RANGE_CLOSED;

  static const OpsTable ops;

  bool left_open() const { return kind & RANGE_LEFT_OPEN_RIGHT_CLOSED; }
  bool right_open() const { return kind & RANGE_LEFT_CLOSED_RIGHT_OPEN; }
};

// The range object in a value of any of the four range classes, or null.
RangeObject* range_of(const ScriptValue& value);

// A range of the class registered for `record`, holding the ends as given.
ScriptValue new_range(HostClassRecord& record, const ScriptValue& left, const ScriptValue& right, int32_t kind);
ScriptValue new_int_range(int32_t left, int32_t right, int32_t kind);
ScriptValue new_float_range(float left, float right, int32_t kind);
ScriptValue new_ch_range(const ScriptValue& left, const ScriptValue& right);

// The first and the one-past-last Int of an integer range, in 64 bits so the
// ends at the Int limits neither wrap nor overflow.
int64_t int_range_begin(const RangeObject& range);
int64_t int_range_end(const RangeObject& range);

// Membership, by the range's own end values.
bool int_range_contains(const RangeObject& range, double x);
bool float_range_contains(const RangeObject& range, double x);
