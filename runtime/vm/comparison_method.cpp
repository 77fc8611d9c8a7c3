#include "runtime/vm/comparison_method.h"

#include "runtime/code/code.h"
#include "runtime/code/opcodes.h"
#include "runtime/vm/code_reader.h"

namespace {
// What the path from a branch target returns: `load_special r, false or
// true`, then (past a jump, if any) `return_values r, 1`; -1 for anything
// else.
int returned_bool_at(const CodeReader& code, int32_t p) {
  const uint16_t* load = code.at(p, OP_LOAD_SPECIAL);
  if (!load) return -1;
  int special = op_byte(load, 2);
  if (special != 2 && special != 3) return -1;
  p += opcode_words[OP_LOAD_SPECIAL];
  if (const uint16_t* jump = code.at(p, OP_JUMP)) p += op_sword(jump, 1);
  if (!code.returns_one_at(p, op_sbyte(load, 1))) return -1;
  return special == 3;
}
}  // namespace

// The code generator writes `return this < v;` as `load_self a; test_less
// a, v; branch; load_special r, true; jump; load_special r, false;
// return_values r, 1`; `<=`, `!=` and the operands exchanged change only
// the targets and the order. Only exactly that is recognised: anything more
// (a line hook, a second variable, a default value) is a real call.
ComparisonShape comparison_shape_of(const Code* unit, const FunctionRecord* f) {
  if (f->variable_count != 1 || f->frame_size != 1 || f->max_params != 1 || f->min_params != 1 || (f->flags & 2))
    return {};
  const CodeReader code{unit->code.as<uint16_t>(), unit->code.count};
  int32_t p = int32_t(f->position);
  const uint16_t* load_self = code.at(p, OP_LOAD_SELF);
  if (!load_self) return {};
  p += opcode_words[OP_LOAD_SELF];
  const uint16_t* test = code.at(p, OP_TEST_LESS);
  if (!test) test = code.at(p, OP_TEST_EQUAL);
  if (!test) return {};
  constexpr int32_t parameter = -1;  // the one variable, just below the working registers
  int32_t self = op_sbyte(load_self, 1), lhs = op_sbyte(test, 1), rhs = op_sbyte(test, 2);
  if (self == parameter) return {};
  bool parameter_first = lhs == parameter && rhs == self;
  if (!parameter_first && !(lhs == self && rhs == parameter)) return {};
  p += opcode_words[OP_TEST_LESS];
  const uint16_t* branch = code.at(p, OP_BRANCH);
  if (!branch) return {};
  int holds = returned_bool_at(code, p + op_sword(branch, 1));
  int fails = returned_bool_at(code, p + op_sword(branch, 2));
  if (holds < 0 || fails < 0 || holds == fails) return {};
  return {uint8_t(test[0] & 0xFF), parameter_first, holds == 1};
}
