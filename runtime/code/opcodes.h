// The instruction set: opcode numbers, sizes in 16-bit words and operand
// kinds, in one table as Lua's lopcodes.c keeps its opmodes. The code
// generator emits exactly these; the loop reads them, and the verifier and
// the tests' disassembler read the operand kinds rather than a copy of them.
#pragma once
#include <cstdint>
#include <initializer_list>

// One instruction a line: (name, size in words, operands). Byte 0 is the
// opcode; an operand stands at byte bN, or is the 16-bit word wN (bytes 2N
// and 2N+1). Its kind says what it is and how a loaded unit's operand is
// checked (opcode_operands::Kind below); bytes no operand names are never read.
// Numbers are a stored format: add at the end only (the test pins them).
// clang-format off
#define PITVANE_OPCODES(X)                                                                                        \
  X(LINE_HOOK,            1)                                                                                      \
  X(LOAD_SPECIAL,         2, {REG, b1}, {BYTE, b2} /* 0 null 1 undefined 2 false 3 true */)                      \
  X(LOAD_CONST,           2, {REG, b1}, {CONSTANT, w1})                                                           \
  X(LOAD_SMALL_INT,       2, {REG, b1}, {INT, b2})                                                                \
  X(LOAD_SMALL_FLOAT,     2, {REG, b1}, {INT, b2} /* a whole number made a Float */)                              \
  X(LOAD_CALLEE,          1, {REG, b1})                                                                           \
  X(LOAD_SELF,            1, {REG, b1})                                                                           \
  X(MOVE,                 2, {REG, b1}, {REG, b2})                                                                \
  X(INCREMENT,            2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(DECREMENT,            2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(PLUS,                 2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(NEGATE,               2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(COMPLEMENT,           2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(ADD,                  3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5} /* 1: assigning form */)     \
  X(SUBTRACT,             3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(CONCAT,               3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(MULTIPLY,             3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(DIVIDE,               3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(MODULO,               3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(BIT_AND,              3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(BIT_OR,               3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(BIT_XOR,              3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(SHIFT_LEFT,           3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(SHIFT_RIGHT,          3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(SHIFT_RIGHT_UNSIGNED, 3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(INDEX_GET,            3, {REG, b1}, {REG, b2}, {REG, b3}, {ARGS, b4} /* dst, container, index */)            \
  X(INDEX_SET,            3, {REG, b1}, {REG, b2}, {REG, b3}, {PAIR, b4} /* container, index, value */)          \
  X(JUMP,                 2, {JUMP, w1})                                                                          \
  X(LOGICAL_NOT,          2, {REG, b1}, {REG, b2})                                                                \
  X(BRANCH,               3, {REG, b1}, {JUMP, w1}, {JUMP, w2} /* taken when truthy, otherwise */)               \
  X(TEST_EQUAL,           2, {REG, b1}, {REG, b2}, {ARGS, b3} /* then the branch on the result */)               \
  X(TEST_LESS,            2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(TEST_IDENTICAL,       2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(TEST_INSTANCE_OF,     2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(TEST_CONTAINS,        2, {REG, b1}, {REG, b2}, {ARGS, b3})                                                    \
  X(BRANCH_IF_UNDEFINED,  3, {REG, b1}, {JUMP, w1}, {JUMP, w2} /* taken when undefined, otherwise */)            \
  X(BRANCH_IF_DEBUG_OFF,  2, {JUMP, w1})                                                                          \
  X(STACK_PUSH,           1, {REG, b1})                                                                           \
  X(STACK_POP,            1, {REG, b1})                                                                           \
  X(FIT_VALUES,           2, {VALUES, b1}, {BYTE, b2}, {BYTE, b3} /* count there, count wanted */)               \
  X(GET_LOCAL,            3, {REG, b1}, {INDEX, w1}, {BYTE, b4} /* variable, scope depth */)                     \
  X(SET_LOCAL,            3, {REG, b1}, {INDEX, w1}, {BYTE, b4})                                                  \
  X(GET_FIELD,            3, {REG, b1}, {CLASS_RECORD, w1}, {BYTE, b4} /* instance variable */)                  \
  X(SET_FIELD,            3, {REG, b1}, {CLASS_RECORD, w1}, {BYTE, b4})                                           \
  X(GET_FIELD_BY_NAME,    2, {REG, b1}, {IDENT, w1})                                                              \
  X(SET_FIELD_BY_NAME,    2, {REG, b1}, {IDENT, w1})                                                              \
  X(GET_FILE_VAR,         2, {REG, b1}, {FILE_VAR, w1})                                                           \
  X(SET_FILE_VAR,         2, {REG, b1}, {FILE_VAR, w1})                                                           \
  X(GET_FILE_VAR_BY_NAME, 2, {REG, b1}, {IDENT, w1})                                                              \
  X(SET_FILE_VAR_BY_NAME, 2, {REG, b1}, {IDENT, w1})                                                              \
  X(GET_MEMBER,           3, {REG, b1}, {REG, b2}, {IDENT, w2} /* dst, target */)                                 \
  X(GET_MEMBER_EXT,       4, {REG, b1}, {REG, b2}, {NAME, w2}, {SECONDARY, b6}, {FLAGS, b7})                      \
  X(CALL_VALUE,           3, {RESULTS, b1}, {COUNT, b2}, {REG, b3}, {ARGS, b4}, {ORDERED, b5})                    \
  X(CALL_VALUE_EXT,       5, {RESULTS, b1}, {COUNT, b2}, {REG, b3}, {REG, b4} /* self */, {ARGS, b5},             \
                             {ORDERED, b6}, {NAMED, b7}, {FLAGS, b8})                                             \
  X(CALL_METHOD,          5, {RESULTS, b1}, {COUNT, b2}, {REG, b3}, {IDENT, w2}, {ARGS, b7}, {ORDERED, b8})       \
  X(CALL_METHOD_EXT,      6, {RESULTS, b1}, {COUNT, b2}, {REG, b3}, {NAME, w2}, {SECONDARY, b6}, {ARGS, b7},      \
                             {ORDERED, b8}, {NAMED, b9}, {FLAGS, b10})                                            \
  X(GET_PROPERTY,         3, {REG, b1}, {IDENT, w1}, {REG, b4}, {ARGS, b5} /* dst, name, target */)               \
  X(SET_PROPERTY,         3, {IDENT, w1}, {REG, b4}, {ARGS, b5} /* name, target, the value */)                    \
  X(ENTER_SCOPE,          2, {SCOPE_RECORD, w1})                                                                  \
  X(LEAVE_SCOPE,          1)                                                                                      \
  X(RETURN_VALUES,        2, {RESULTS, b1}, {COUNT, b2} /* the values returned */)                                \
  X(YIELD_VALUES,         3, {RESULTS, b1}, {COUNT, b2}, {VALUES, b3}, {INT, b4} /* resumed into; yielded */)    \
  X(HALT,                 1)                                                                                      \
  X(MAKE_RANGE,           3, {REG, b1}, {BYTE, b2}, {REG, b3}, {REG, b4}, {PAIR, b5} /* dst, kind, from, to */)   \
  X(ONCE_CHECK,           3, {REG, b1}, {JUMP, w1}, {ONCE, w2} /* taken when the slot is stored */)              \
  X(ONCE_STORE,           2, {REG, b1}, {ONCE, w1})                                                               \
  X(NEW_ARRAY,            1, {REG, b1})                                                                           \
  X(ARRAY_PUSH,           2, {REG, b1}, {REG, b2})                                                                \
  X(NEW_MAP,              1, {REG, b1})                                                                           \
  X(MAP_PUT,              2, {REG, b1}, {REG, b2}, {REG, b3} /* map, key, value */)                               \
  X(MAP_DEFAULT,          2, {REG, b1}, {REG, b2})                                                                \
  X(BEGIN_CLASS,          2, {BASES, b1}, {CLASS_RECORD, w1})                                                     \
  X(END_CLASS,            1, {REG, b1})                                                                           \
  X(DEFINE_IN_CLASS,      5, {INDEX, w1}, {IDENT, w2}, {REG, b6}, {BYTE, b7}, {REG, b8}                           \
                             /* member, name, secondary, access, value */)                                       \
  X(DEFINE_ON_OBJECT,     4, {REG, b1}, {NAME, w1}, {SECONDARY, b4}, {FLAGS, b5}, {REG, b6} /* target, value */)  \
  X(NEW_CLOSURE,          3, {REG, b1}, {FUNCTION_RECORD, w1}, {JUMP, w2} /* past the body */)                   \
  X(NEW_ACCESSOR,         3, {REG, b1}, {BYTE, b2}, {BYTE, b3}, {CLASS_RECORD, w2} /* setter, variable */)        \
  X(ENTER_TRY,            2, {HANDLER, w1})                                                                       \
  X(LEAVE_TRY,            1)                                                                                      \
  X(PUSH_RETURN,          2, {JUMP, w1} /* the position pushed */)                                                \
  X(POP_RETURN,           1)                                                                                      \
  X(RAISE,                1 /* the value stack's top, or the pending exception */)                                \
  X(CHECK_ASSERT,         1, {REG, b1} /* the message */)                                                         \
  X(BREAKPOINT,           1)                                                                                      \
  X(NOP,                  1)                                                                                      \
  X(ADD_SMALL,            3, {REG, b1}, {REG, b2}, {INT, b3}, {ARGS, b4}, {BYTE, b5} /* add with an Int held */)  \
  X(SUBTRACT_SMALL,       3, {REG, b1}, {REG, b2}, {INT, b3}, {ARGS, b4}, {BYTE, b5})                             \
  X(TEST_EQUAL_SMALL,     2, {REG, b1}, {INT, b2}, {ARGS, b3} /* register == Int; then the branch */)            \
  X(TEST_LESS_SMALL,      2, {REG, b1}, {INT, b2}, {ARGS, b3} /* register < Int */)                              \
  X(TEST_GREATER_SMALL,   2, {REG, b1}, {INT, b2}, {ARGS, b3} /* Int < register */)                              \
  X(UPDATE_FILE_VAR,      4, {REG, b1}, {FILE_VAR, w1}, {REG, b4}, {BYTE, b5}, {ARGS, b6}, {BYTE, b7}             \
                             /* value, variable, operand, operation, flags; then set_file_var (below) */)
// clang-format on

enum Opcode : uint8_t {
#define PITVANE_OPCODE_ENUM(name, ...) OP_##name,
  PITVANE_OPCODES(PITVANE_OPCODE_ENUM)
#undef PITVANE_OPCODE_ENUM
      OPCODE_COUNT
};

inline constexpr uint8_t opcode_words[OPCODE_COUNT] = {
#define PITVANE_OPCODE_SIZE(name, words, ...) words,
    PITVANE_OPCODES(PITVANE_OPCODE_SIZE)
#undef PITVANE_OPCODE_SIZE
};

namespace opcode_operands {
// What an operand is. A register is a signed byte from the frame's base; a
// jump a signed word of offset from the instruction's own first word;
// indices unsigned words. The counted kinds name runs of registers that a
// loaded unit must keep inside the frame and the spare registers above it.
enum Kind : uint8_t {
  NO_OPERAND,
  // Bytes.
  REG,        // a register
  RESULTS,    // the first of COUNT registers (results wanted, values returned)
  COUNT,      // the count of RESULTS
  ARGS,       // argument base: ORDERED values, 2 x NAMED, and a spread slot when NAMED is
              // there; without them the one register an operator member's argument goes in
  ORDERED,    // ordered arguments from ARGS
  NAMED,      // name and value pairs after the ordered arguments
  PAIR,       // the first of two argument registers (index_set, make_range)
  SECONDARY,  // a register holding the secondary key, read when FLAGS has CALL_SECONDARY_IN_REGISTER
  FLAGS,      // the call flags (CallFlags)
  VALUES,     // a register read unsigned: the first of as many as the largest number after it
  BASES,      // the first of the class record's base-class registers (at least one)
  INT,        // a signed number held in place
  BYTE,       // an unsigned number the instruction reads itself: a choice, count, depth or flag
  // Words.
  JUMP,
  CONSTANT,
  IDENT,  // an identifier
  NAME,   // an identifier, or with FLAGS' CALL_NAME_IN_REGISTER a register (the whole word)
  CLASS_RECORD,
  SCOPE_RECORD,
  FUNCTION_RECORD,
  HANDLER,   // a handler record other than the empty entry 0
  ONCE,      // a once slot
  FILE_VAR,  // a variable of the file scope
  INDEX,     // a number the instruction checks as it runs (a variable, a member slot)
};

constexpr bool is_word(Kind kind) { return kind >= JUMP; }

// An operand's place as its first byte: bN is byte N, wN word N.
constexpr uint8_t b1 = 1, b2 = 2, b3 = 3, b4 = 4, b5 = 5, b6 = 6, b7 = 7, b8 = 8, b9 = 9, b10 = 10;
constexpr uint8_t w1 = 2, w2 = 4;

struct Operand {
  Kind kind = NO_OPERAND;
  uint8_t at = 0;
};

constexpr int MAX_OPERANDS = 9;

struct Layout {
  uint8_t count = 0;
  Operand operands[MAX_OPERANDS] = {};
  constexpr const Operand* begin() const { return operands; }
  constexpr const Operand* end() const { return operands + count; }
};

constexpr Layout layout(std::initializer_list<Operand> operands) {
  Layout l;
  for (const Operand& o : operands) l.operands[l.count++] = o;
  return l;
}

inline constexpr Layout layouts[OPCODE_COUNT] = {
#define PITVANE_OPCODE_LAYOUT(name, words, ...) layout({__VA_ARGS__}),
    PITVANE_OPCODES(PITVANE_OPCODE_LAYOUT)
#undef PITVANE_OPCODE_LAYOUT
};

// The byte at which opcode `op` has its operand of `kind`, 0 when it has
// none; constant where `op` is, so the loop reads operands where the table
// puts them at no cost.
constexpr uint8_t place(Opcode op, Kind kind) {
  for (const Operand& o : layouts[op])
    if (o.kind == kind) return o.at;
  return 0;
}
}  // namespace opcode_operands

// The instructions with a small Int operand in place of a register came
// after the first set; the numbers of the first set stay.
inline bool is_fused_test(uint8_t op) {
  return (op >= OP_TEST_EQUAL && op <= OP_TEST_CONTAINS) || (op >= OP_TEST_EQUAL_SMALL && op <= OP_TEST_GREATER_SMALL);
}

// update_file_var, a compound assignment to a file variable, runs the
// operation b5 (increment, decrement, or add to shift_right_unsigned) and
// is always followed by set_file_var of the same variable from b1: a number
// result is stored here and that store passed over; otherwise the
// operation runs as its own instruction would, into b1, and the store
// follows.
constexpr uint8_t UPDATE_READS_VARIABLE = 1;  // b7: the variable is read here, else its value is in b1

inline bool is_update_operation(uint8_t op) {
  return op == OP_INCREMENT || op == OP_DECREMENT || (op >= OP_ADD && op <= OP_SHIFT_RIGHT_UNSIGNED);
}

// Operand access: byte 2k is the low byte of word k, which on the
// little-endian hosts we build for (value.h checks) is simply byte 2k of
// the code in memory; one load each, where the loop reads them most.
inline uint8_t op_byte(const uint16_t* pc, int n) { return reinterpret_cast<const uint8_t*>(pc)[n]; }
inline int32_t op_sbyte(const uint16_t* pc, int n) { return int8_t(op_byte(pc, n)); }
inline uint16_t op_word(const uint16_t* pc, int n) { return pc[n]; }
inline int32_t op_sword(const uint16_t* pc, int n) { return int16_t(pc[n]); }  // modular since C++20
