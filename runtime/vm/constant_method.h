// Functions whose whole body returns one constant, as a kind of actor's
// answers often are (`points() { return 100; }`, `solid() { return true; }`).
// A call of one is decided where it is made, with no frame: the body cannot
// raise or run script code, so only the constant could show, and it is the
// same.
#pragma once
#include "runtime/code/code.h"
#include "runtime/code/code_records.h"
#include "runtime/code/opcodes.h"
#include "runtime/core/value.h"
#include "runtime/vm/function.h"

// Whether a function of no parameters is only `load r, constant;
// return_values r, 1` in its unit.
bool returns_constant(const Code* unit, const FunctionRecord* f);

// Whether a call of this value is one the loop decides in place: a Method,
// Fun or Lambda whose record returns a constant (a fiber starts its own
// way). Such functions have no plain arity, so the loop tests this only
// where entering a callee failed.
[[gnu::always_inline]] inline bool returns_constant_value(const ScriptValue& callee) {
  return callee.type() - TYPE_METHOD <= TYPE_LAMBDA - TYPE_METHOD &&
         static_cast<const Method*>(callee.object())->function->returns_constant;
}

// The constant such a function returns, read from the load it starts with
// (`entry`, in `unit`), as the load itself would.
inline ScriptValue returned_constant(const uint16_t* entry, const Code* unit) {
  static_assert(TYPE_NULL == 0 && TYPE_UNDEFINED == 1 && TYPE_FALSE == 2 && TYPE_TRUE == 3,
                "a special's number is its type");
  switch (op_byte(entry, 0)) {
    case OP_LOAD_SMALL_INT:
      return ScriptValue::from_int(op_sbyte(entry, 2));
    case OP_LOAD_SMALL_FLOAT:
      return ScriptValue::from_float(float(op_sbyte(entry, 2)));
    case OP_LOAD_SPECIAL:
      return ScriptValue::make_bits(op_byte(entry, 2) & 3, 0);
    default:
      return unit->values[op_word(entry, 1)];
  }
}
