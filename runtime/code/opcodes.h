// The instruction set: opcode numbers and sizes in 16-bit words. The code
// generator emits exactly these; the loop and the verifier read them.
#pragma once
#include <cstdint>

#define PITVANE_OPCODES(X)                                                                                             \
  X(LINE_HOOK, 1)                                                                                                      \
  X(LOAD_SPECIAL, 2) X(LOAD_CONST, 2) X(LOAD_SMALL_INT, 2) X(LOAD_SMALL_FLOAT, 2) X(LOAD_CALLEE, 1) X(LOAD_SELF, 1) X( \
      MOVE, 2) X(INCREMENT, 2) X(DECREMENT, 2) X(PLUS, 2) X(NEGATE, 2) X(COMPLEMENT, 2) X(ADD, 3) X(SUBTRACT, 3)       \
      X(CONCAT, 3) X(MULTIPLY, 3) X(DIVIDE, 3) X(MODULO, 3) X(BIT_AND, 3) X(BIT_OR, 3) X(BIT_XOR, 3) X(SHIFT_LEFT, 3)  \
          X(SHIFT_RIGHT, 3) X(SHIFT_RIGHT_UNSIGNED, 3) X(INDEX_GET, 3) X(INDEX_SET, 3) X(JUMP, 2) X(LOGICAL_NOT, 2) X( \
              BRANCH, 3) X(TEST_EQUAL, 2) X(TEST_LESS, 2) X(TEST_IDENTICAL, 2) X(TEST_INSTANCE_OF, 2)                  \
              X(TEST_CONTAINS, 2) X(BRANCH_IF_UNDEFINED, 3) X(BRANCH_IF_DEBUG_OFF, 2) X(STACK_PUSH, 1) X(STACK_POP, 1) \
                  X(FIT_VALUES, 2) X(GET_LOCAL, 3) X(SET_LOCAL, 3) X(GET_FIELD, 3) X(SET_FIELD, 3)                     \
                      X(GET_FIELD_BY_NAME, 2) X(SET_FIELD_BY_NAME, 2) X(GET_FILE_VAR, 2) X(SET_FILE_VAR, 2)            \
                          X(GET_FILE_VAR_BY_NAME, 2) X(SET_FILE_VAR_BY_NAME, 2) X(GET_MEMBER, 3) X(GET_MEMBER_EXT, 4)  \
                              X(CALL_VALUE, 3) X(CALL_VALUE_EXT, 5) X(CALL_METHOD, 5) X(CALL_METHOD_EXT, 6)            \
                                  X(GET_PROPERTY, 3) X(SET_PROPERTY, 3) X(ENTER_SCOPE, 2) X(LEAVE_SCOPE, 1) X(         \
                                      RETURN_VALUES, 2) X(YIELD_VALUES, 3) X(HALT, 1) X(MAKE_RANGE, 3)                 \
                                      X(ONCE_CHECK, 3) X(ONCE_STORE, 2) X(NEW_ARRAY, 1) X(ARRAY_PUSH, 2) X(NEW_MAP, 1) \
                                          X(MAP_PUT, 2) X(MAP_DEFAULT, 2) X(BEGIN_CLASS, 2) X(END_CLASS, 1)            \
                                              X(DEFINE_IN_CLASS, 5) X(DEFINE_ON_OBJECT, 4) X(NEW_CLOSURE, 3)           \
                                                  X(NEW_ACCESSOR, 3) X(ENTER_TRY, 2) X(LEAVE_TRY, 1) X(PUSH_RETURN, 2) \
                                                      X(POP_RETURN, 1) X(RAISE, 1) X(CHECK_ASSERT, 1) X(BREAKPOINT, 1) \
                                                          X(NOP, 1) X(ADD_SMALL, 3) X(SUBTRACT_SMALL, 3)               \
                                                              X(TEST_EQUAL_SMALL, 2) X(TEST_LESS_SMALL, 2)             \
                                                                  X(TEST_GREATER_SMALL, 2) X(UPDATE_FILE_VAR, 4)

enum Opcode : uint8_t {
#define PITVANE_OPCODE_ENUM(name, words) OP_##name,
  PITVANE_OPCODES(PITVANE_OPCODE_ENUM)
#undef PITVANE_OPCODE_ENUM
      OPCODE_COUNT
};
static_assert(OPCODE_COUNT == 91 && OP_HALT == 62 && OP_RAISE == 81 && OP_NOP == 84 && OP_UPDATE_FILE_VAR == 90);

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
