#include "runtime/vm/constant_method.h"

#include "runtime/vm/code_reader.h"

// The code generator writes `return 3;` as `load_small_int r, 3;
// return_values r, 1` (a small Float, null, undefined, a Bool or a constant
// from the unit's table load the same way). Only exactly that, at the
// function's entry, is recognised: a parameter, a line hook, a second
// statement or a computed value make it an ordinary call. A constant index
// past the unit's table is refused here, so the call reads only what the
// load would.
bool returns_constant(const Code* unit, const FunctionRecord* f) {
  if (f->max_params != 0 || f->variable_count != 0 || (f->flags & 2)) return false;
  const CodeReader code{unit->code.as<uint16_t>(), unit->code.count};
  const int32_t p = int32_t(f->position);
  const uint16_t* load = nullptr;
  for (Opcode op : {OP_LOAD_SMALL_INT, OP_LOAD_SMALL_FLOAT, OP_LOAD_SPECIAL, OP_LOAD_CONST})
    if (!load) load = code.at(p, op);
  if (!load) return false;
  if (op_byte(load, 0) == OP_LOAD_CONST && op_word(load, 1) >= unit->values.count) return false;
  return code.returns_one_at(p + opcode_words[op_byte(load, 0)], op_sbyte(load, 1)) != nullptr;
}
