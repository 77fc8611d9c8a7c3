// The started runtime for tests of the instruction loop, with its Int and
// Float operands written short.
#pragma once
#include "runtime_fixture.h"

class VmTest : public RuntimeTest {
 protected:
  static ScriptValue I(int32_t v) { return ScriptValue::from_int(v); }
  static ScriptValue F(float v) { return ScriptValue::from_float(v); }
};
