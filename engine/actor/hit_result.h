// HitResult: a counted script object holding a hit actor and the centre of
// the overlap. Only position hit tests create them.
#pragma once
#include "runtime/object/embedded_native.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class HitResult : public NativeObject {
 public:
  ScriptValue actor;  // a CActor host pointer (never counted), null at first
  double x = 0, y = 0;

  static const OpsTable ops;
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // hit_result_binding.cpp
  // The HitResult behind a value, or null for any other value.
  static HitResult* of(const ScriptValue& value);
};

ScriptValue newHitResult(const ScriptValue& actor, double x, double y);

}  // namespace pitvane::engine
