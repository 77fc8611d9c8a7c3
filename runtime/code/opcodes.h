// The instruction set: opcode numbers and sizes in 16-bit words. The code
// generator emits exactly these; the loop and the verifier read them.
#pragma once
#include <cstdint>

// One instruction a line: (name, size in words) and its operands. Byte 0
// is the opcode; bN is byte N and wN word N (bytes 2N and 2N+1) of the
// instruction. Registers are signed bytes from the frame's base; offsets
// are signed words from the instruction's own first word. "arg" is the
// register from which an operator member or call gets its argument.
// Numbers are a stored format: add at the end only (the test pins them).
// clang-format off
#define PITVANE_OPCODES(X)                                                                      \
  X(LINE_HOOK,            1) /* fires the line hooks when any are set */                       \
  X(LOAD_SPECIAL,         2) /* b1 dst, b2 0 null 1 undefined 2 false 3 true */                 \
  X(LOAD_CONST,           2) /* b1 dst, w1 constant */                                          \
  X(LOAD_SMALL_INT,       2) /* b1 dst, b2 signed Int */                                        \
  X(LOAD_SMALL_FLOAT,     2) /* b1 dst, b2 signed whole number as a Float */                    \
  X(LOAD_CALLEE,          1) /* b1 dst */                                                       \
  X(LOAD_SELF,            1) /* b1 dst */                                                       \
  X(MOVE,                 2) /* b1 dst, b2 src */                                               \
  X(INCREMENT,            2) /* b1 dst, b2 src, b3 arg */                                       \
  X(DECREMENT,            2) /* b1 dst, b2 src, b3 arg */                                       \
  X(PLUS,                 2) /* b1 dst, b2 src, b3 arg */                                       \
  X(NEGATE,               2) /* b1 dst, b2 src, b3 arg */                                       \
  X(COMPLEMENT,           2) /* b1 dst, b2 src, b3 arg */                                       \
  X(ADD,                  3) /* b1 dst, b2 lhs, b3 rhs, b4 arg, b5 assigning form */            \
  X(SUBTRACT,             3) /* as add */                                                       \
  X(CONCAT,               3) /* as add */                                                       \
  X(MULTIPLY,             3) /* as add */                                                       \
  X(DIVIDE,               3) /* as add */                                                       \
  X(MODULO,               3) /* as add */                                                       \
  X(BIT_AND,              3) /* as add */                                                       \
  X(BIT_OR,               3) /* as add */                                                       \
  X(BIT_XOR,              3) /* as add */                                                       \
  X(SHIFT_LEFT,           3) /* as add */                                                       \
  X(SHIFT_RIGHT,          3) /* as add */                                                       \
  X(SHIFT_RIGHT_UNSIGNED, 3) /* as add */                                                       \
  X(INDEX_GET,            3) /* b1 dst, b2 container, b3 index, b4 arg */                       \
  X(INDEX_SET,            3) /* b1 container, b2 index, b3 value, b4 arg */                     \
  X(JUMP,                 2) /* w1 offset */                                                    \
  X(LOGICAL_NOT,          2) /* b1 dst, b2 src */                                               \
  X(BRANCH,               3) /* b1 condition, w1 offset if truthy, w2 offset otherwise */       \
  X(TEST_EQUAL,           2) /* b1 lhs, b2 rhs, b3 arg; then a branch on the result */          \
  X(TEST_LESS,            2) /* as test_equal */                                                \
  X(TEST_IDENTICAL,       2) /* as test_equal */                                                \
  X(TEST_INSTANCE_OF,     2) /* as test_equal */                                                \
  X(TEST_CONTAINS,        2) /* as test_equal */                                                \
  X(BRANCH_IF_UNDEFINED,  3) /* b1 value, w1 offset if undefined, w2 offset otherwise */        \
  X(BRANCH_IF_DEBUG_OFF,  2) /* w1 offset taken when debugging is off */                        \
  X(STACK_PUSH,           1) /* b1 src */                                                       \
  X(STACK_POP,            1) /* b1 dst */                                                       \
  X(FIT_VALUES,           2) /* b1 first register, b2 count there, b3 count wanted */           \
  X(GET_LOCAL,            3) /* b1 dst, w1 variable, b4 scope depth */                          \
  X(SET_LOCAL,            3) /* b1 src, w1 variable, b4 scope depth */                          \
  X(GET_FIELD,            3) /* b1 dst, w1 class record, b4 variable */                         \
  X(SET_FIELD,            3) /* b1 src, w1 class record, b4 variable */                         \
  X(GET_FIELD_BY_NAME,    2) /* b1 dst, w1 name */                                              \
  X(SET_FIELD_BY_NAME,    2) /* b1 src, w1 name */                                              \
  X(GET_FILE_VAR,         2) /* b1 dst, w1 file variable */                                     \
  X(SET_FILE_VAR,         2) /* b1 src, w1 file variable */                                     \
  X(GET_FILE_VAR_BY_NAME, 2) /* b1 dst, w1 name */                                              \
  X(SET_FILE_VAR_BY_NAME, 2) /* b1 src, w1 name */                                              \
  X(GET_MEMBER,           3) /* b1 dst, b2 target, w2 name */                                   \
  X(GET_MEMBER_EXT,       4) /* as get_member, b6 secondary name, b7 flags */                   \
  X(CALL_VALUE,           3) /* b1 result, b2 results wanted, b3 callee, b4 args, b5 count */   \
  X(CALL_VALUE_EXT,       5) /* b1 result, b2 wanted, b3 callee, b5 args, b6 count, */          \
                             /*   b7 named, b8 flags */                                         \
  X(CALL_METHOD,          5) /* b1 result, b2 wanted, b3 target, w2 name, b7 args, b8 count */  \
  X(CALL_METHOD_EXT,      6) /* as call_method, b6 secondary name, b9 named, b10 flags */       \
  X(GET_PROPERTY,         3) /* b1 dst, w1 name, b4 target, b5 arg */                           \
  X(SET_PROPERTY,         3) /* w1 name, b4 target, b5 value (and arg) */                       \
  X(ENTER_SCOPE,          2) /* w1 scope record */                                              \
  X(LEAVE_SCOPE,          1) /* - */                                                            \
  X(RETURN_VALUES,        2) /* b1 first register, b2 count */                                  \
  X(YIELD_VALUES,         3) /* b1 resumed into, b2 count, b3 first yielded, b4 count */        \
  X(HALT,                 1) /* - */                                                            \
  X(MAKE_RANGE,           3) /* b1 dst, b2 range kind, b3 from, b4 to, b5 arg */                \
  X(ONCE_CHECK,           3) /* b1 dst, w1 offset past when stored, w2 once slot */             \
  X(ONCE_STORE,           2) /* b1 src, w1 once slot */                                         \
  X(NEW_ARRAY,            1) /* b1 dst */                                                       \
  X(ARRAY_PUSH,           2) /* b1 array, b2 value */                                           \
  X(NEW_MAP,              1) /* b1 dst */                                                       \
  X(MAP_PUT,              2) /* b1 map, b2 key, b3 value */                                     \
  X(MAP_DEFAULT,          2) /* b1 map, b2 default value */                                     \
  X(BEGIN_CLASS,          2) /* b1 base register, w1 class record */                            \
  X(END_CLASS,            1) /* - */                                                            \
  X(DEFINE_IN_CLASS,      5) /* w1 member, w2 name, b6 secondary, b7 access, b8 value */        \
  X(DEFINE_ON_OBJECT,     4) /* b1 target, w1 name, b4 secondary, b5 flags, b6 value */         \
  X(NEW_CLOSURE,          3) /* b1 dst, w1 function record, w2 offset past the body */          \
  X(NEW_ACCESSOR,         3) /* b1 dst, b2 setter, b3 variable, w2 class record */              \
  X(ENTER_TRY,            2) /* w1 handler record */                                            \
  X(LEAVE_TRY,            1) /* - */                                                            \
  X(PUSH_RETURN,          2) /* w1 offset of the return position */                             \
  X(POP_RETURN,           1) /* - */                                                            \
  X(RAISE,                1) /* raises the value stack's top, or the pending one */             \
  X(CHECK_ASSERT,         1) /* b1 condition */                                                 \
  X(BREAKPOINT,           1) /* - */                                                            \
  X(NOP,                  1) /* - */                                                            \
  X(ADD_SMALL,            3) /* b1 dst, b2 lhs, b3 signed Int, b4 arg, b5 assigning form */     \
  X(SUBTRACT_SMALL,       3) /* as add_small */                                                 \
  X(TEST_EQUAL_SMALL,     2) /* b1 register, b2 signed Int, b3 arg; then a branch */            \
  X(TEST_LESS_SMALL,      2) /* as test_equal_small */                                          \
  X(TEST_GREATER_SMALL,   2) /* as test_equal_small */                                          \
  X(UPDATE_FILE_VAR,      4) /* b1 value, w1 file variable, b4 operand, b5 operation, */        \
                             /*   b6 arg, b7 flags; then set_file_var (see below) */
// clang-format on

enum Opcode : uint8_t {
#define PITVANE_OPCODE_ENUM(name, words) OP_##name,
  PITVANE_OPCODES(PITVANE_OPCODE_ENUM)
#undef PITVANE_OPCODE_ENUM
      OPCODE_COUNT
};

// The instructions with a small Int operand in place of a register (a
// signed byte) came after the first set; the numbers of the first set stay.
//   add_small, subtract_small   dst, lhs, int, argument register, assign flag
//   test_*_small                register, int, argument register; then a branch
// test_equal_small and test_less_small compare register == int and
// register < int; test_greater_small compares int < register.
inline bool is_fused_test(uint8_t op) {
  return (op >= OP_TEST_EQUAL && op <= OP_TEST_CONTAINS) || (op >= OP_TEST_EQUAL_SMALL && op <= OP_TEST_GREATER_SMALL);
}

// update_file_var, a compound assignment to a file variable: b1 value
// register, w1 file variable, b4 operand register, b5 operation (increment,
// decrement, or add to shift_right_unsigned), b6 argument register, b7
// flags. It is always followed by set_file_var of the same variable from b1:
// a number result is stored here and that store passed over; otherwise the
// operation runs as its own instruction would, into b1, and the store
// follows.
constexpr uint8_t UPDATE_READS_VARIABLE = 1;  // b7: the variable is read here, else its value is in b1

inline bool is_update_operation(uint8_t op) {
  return op == OP_INCREMENT || op == OP_DECREMENT || (op >= OP_ADD && op <= OP_SHIFT_RIGHT_UNSIGNED);
}

inline constexpr uint8_t opcode_words[OPCODE_COUNT] = {
#define PITVANE_OPCODE_SIZE(name, words) words,
    PITVANE_OPCODES(PITVANE_OPCODE_SIZE)
#undef PITVANE_OPCODE_SIZE
};

// Operand access: byte 2k is the low byte of word k, which on the
// little-endian hosts we build for (value.h checks) is simply byte 2k of
// the code in memory; one load each, where the loop reads them most.
inline uint8_t op_byte(const uint16_t* pc, int n) { return reinterpret_cast<const uint8_t*>(pc)[n]; }
inline int32_t op_sbyte(const uint16_t* pc, int n) { return int8_t(op_byte(pc, n)); }
inline uint16_t op_word(const uint16_t* pc, int n) { return pc[n]; }
inline int32_t op_sword(const uint16_t* pc, int n) { return int16_t(pc[n]); }  // modular since C++20
