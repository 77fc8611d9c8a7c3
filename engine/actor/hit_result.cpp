// HitResult objects: made by position hit tests.
#include "engine/actor/hit_result.h"

namespace pitvane::engine {

// This table's address identifies HitResult objects: of() accepts only headers whose ops point
// here.
const OpsTable HitResult::ops = native_object_ops<HitResult>(&HitResult::scriptClass);

HitResult* HitResult::of(const ScriptValue& value) {
  // A value that is not an object, or is an object of another class, yields null.
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<HitResult*>(NativeObject::from_header(value.object()));
}

ScriptValue newHitResult(const ScriptValue& actor, double x, double y) {
  ScriptValue value = make_native_object<HitResult>(HitResult::ops, HitResult::scriptClass);
  // This cannot be null, because the value was just made with these ops.
  HitResult* result = HitResult::of(value);
  result->actor = actor;
  result->x = x;
  result->y = y;
  return value;
}

}  // namespace pitvane::engine
