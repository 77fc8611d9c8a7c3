// Reading one function's instructions as the code generator wrote them, for
// recognising bodies the loop decides without entering them (comparisons,
// constants). Every read stays within the unit's words.
#pragma once
#include <cstdint>

#include "runtime/code/opcodes.h"

struct CodeReader {
  const uint16_t* words;
  int32_t count;

  // The instruction OP at word p, or null when another is there or it
  // would run past the code.
  const uint16_t* at(int32_t p, Opcode op) const {
    if (p < 0 || p >= count || (words[p] & 0xFF) != op || p + opcode_words[op] > count) return nullptr;
    return words + p;
  }

  // The `return_values r, 1` at word p, or null.
  const uint16_t* returns_one_at(int32_t p, int32_t r) const {
    const uint16_t* ret = at(p, OP_RETURN_VALUES);
    return ret && op_sbyte(ret, 1) == r && op_byte(ret, 2) == 1 ? ret : nullptr;
  }
};
