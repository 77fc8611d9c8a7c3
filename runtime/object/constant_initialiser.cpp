// The code generator makes `_x: 0.0;` a load of the constant and a store into
// the variable, in the class's auto_initialize. When that function is nothing
// but such pairs, running it in place does exactly what the call would:
// constant loads cannot fail and field stores raise nothing.
#include "runtime/object/constant_initialiser.h"
#include "runtime/code/code.h"
#include "runtime/vm/function.h"
#include "runtime/core/instance_store.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/script_object.h"
#include "runtime/code/opcodes.h"

namespace {
// The constant a load instruction at `pc` puts in its register; false when
// `pc` holds anything else.
bool constant_load(const uint16_t* pc, const Code* code, ScriptValue* out) {
  switch (op_byte(pc, 0)) {
    case OP_LOAD_SPECIAL: {
      static const ScriptValue specials[4] = {ScriptValue(), ScriptValue::undefined(), ScriptValue::from_bool(false),
                                              ScriptValue::from_bool(true)};
      *out = specials[op_byte(pc, 2) & 3];
      return true;
    }
    case OP_LOAD_CONST:
      if (op_word(pc, 1) >= uint32_t(code->values.count)) return false;
      *out = code->values[op_word(pc, 1)];
      return true;
    case OP_LOAD_SMALL_INT:
      *out = ScriptValue::from_int(op_sbyte(pc, 2));
      return true;
    case OP_LOAD_SMALL_FLOAT:
      *out = ScriptValue::from_float(float(op_sbyte(pc, 2)));
      return true;
    default:
      return false;
  }
}

// Walks the load/store pairs from `entry` to the return, making the stores
// when `instance` is given; false at the first other instruction. The
// caller walks once without an instance first, so a function that is not
// all constants leaves the instance untouched for the call.
bool constant_pairs(const uint16_t* entry, const Code* code, ScriptObject* instance) {
  for (const uint16_t* pc = entry;;) {
    if (op_byte(pc, 0) == OP_RETURN_VALUES) return true;
    ScriptValue value;
    if (!constant_load(pc, code, &value)) return false;
    const uint16_t* store = pc + opcode_words[op_byte(pc, 0)];
    if (op_byte(store, 0) != OP_SET_FIELD || op_sbyte(store, 1) != op_sbyte(pc, 1)) return false;
    uint32_t index = op_word(store, 1);
    if (instance && index < uint32_t(code->classes.count))
      InstanceVariableStore::store(instance->variables, op_byte(store, 4), code->classes.as<ClassRecord>() + index,
                                   value);
    pc = store + opcode_words[OP_SET_FIELD];
  }
}
}  // namespace

bool store_constant_initialisers(Interpreter* in, const ScriptValue& initialiser, ScriptObject* instance) {
  // A call is seen by hooks, spends budget, can overflow the stack and
  // meets an exception a base class's initialisers left pending.
  if (Interpreter::instruction_budget >= 0 || (in->hook_mask && *in->hook_mask) ||
      in->frames.size() >= Interpreter::MAX_CALL_DEPTH || in->exception_pending())
    return false;
  if (initialiser.type() != TYPE_METHOD) return false;
  const auto* m = static_cast<const Method*>(initialiser.object());
  return constant_pairs(m->entry, m->code_unit(), nullptr) && constant_pairs(m->entry, m->code_unit(), instance);
}
