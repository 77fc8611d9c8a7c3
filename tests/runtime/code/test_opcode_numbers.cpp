// The instruction numbers and sizes are a stored format: compiled units
// saved by one build load in the next. Every instruction is pinned here, so
// that a renumbering (an entry inserted, moved or removed in the table in
// runtime/code/opcodes.h) or a changed size fails a test, not a saved unit.
#include <gtest/gtest.h>

#include <iterator>

#include "runtime/code/opcodes.h"

namespace {

// One pin: the opcode, the number its enumerator must equal, and how many 16-bit instruction words
// it takes, counting the word that holds the opcode in its low byte.
struct PinnedOpcode {
  Opcode op;
  int number;
  // For example, OP_BRANCH is pinned at 3 words: its opcode word plus the two jump offsets that
  // the verifier tests patch as operands 1 and 2.
  int words;
};

// clang-format off
constexpr PinnedOpcode kPinnedOpcodes[] = {
    {OP_LINE_HOOK, 0, 1},
    {OP_LOAD_SPECIAL, 1, 2},
    {OP_LOAD_CONST, 2, 2},
    {OP_LOAD_SMALL_INT, 3, 2},
    {OP_LOAD_SMALL_FLOAT, 4, 2},
    {OP_LOAD_CALLEE, 5, 1},
    {OP_LOAD_SELF, 6, 1},
    {OP_MOVE, 7, 2},
    {OP_INCREMENT, 8, 2},
    {OP_DECREMENT, 9, 2},
    {OP_PLUS, 10, 2},
    {OP_NEGATE, 11, 2},
    {OP_COMPLEMENT, 12, 2},
    {OP_ADD, 13, 3},
    {OP_SUBTRACT, 14, 3},
    {OP_CONCAT, 15, 3},
    {OP_MULTIPLY, 16, 3},
    {OP_DIVIDE, 17, 3},
    {OP_MODULO, 18, 3},
    {OP_BIT_AND, 19, 3},
    {OP_BIT_OR, 20, 3},
    {OP_BIT_XOR, 21, 3},
    {OP_SHIFT_LEFT, 22, 3},
    {OP_SHIFT_RIGHT, 23, 3},
    {OP_SHIFT_RIGHT_UNSIGNED, 24, 3},
    {OP_INDEX_GET, 25, 3},
    {OP_INDEX_SET, 26, 3},
    {OP_JUMP, 27, 2},
    {OP_LOGICAL_NOT, 28, 2},
    {OP_BRANCH, 29, 3},
    {OP_TEST_EQUAL, 30, 2},
    {OP_TEST_LESS, 31, 2},
    {OP_TEST_IDENTICAL, 32, 2},
    {OP_TEST_INSTANCE_OF, 33, 2},
    {OP_TEST_CONTAINS, 34, 2},
    {OP_BRANCH_IF_UNDEFINED, 35, 3},
    {OP_BRANCH_IF_DEBUG_OFF, 36, 2},
    {OP_STACK_PUSH, 37, 1},
    {OP_STACK_POP, 38, 1},
    {OP_FIT_VALUES, 39, 2},
    {OP_GET_LOCAL, 40, 3},
    {OP_SET_LOCAL, 41, 3},
    {OP_GET_FIELD, 42, 3},
    {OP_SET_FIELD, 43, 3},
    {OP_GET_FIELD_BY_NAME, 44, 2},
    {OP_SET_FIELD_BY_NAME, 45, 2},
    {OP_GET_FILE_VAR, 46, 2},
    {OP_SET_FILE_VAR, 47, 2},
    {OP_GET_FILE_VAR_BY_NAME, 48, 2},
    {OP_SET_FILE_VAR_BY_NAME, 49, 2},
    {OP_GET_MEMBER, 50, 3},
    {OP_GET_MEMBER_EXT, 51, 4},
    {OP_CALL_VALUE, 52, 3},
    {OP_CALL_VALUE_EXT, 53, 5},
    {OP_CALL_METHOD, 54, 5},
    {OP_CALL_METHOD_EXT, 55, 6},
    {OP_GET_PROPERTY, 56, 3},
    {OP_SET_PROPERTY, 57, 3},
    {OP_ENTER_SCOPE, 58, 2},
    {OP_LEAVE_SCOPE, 59, 1},
    {OP_RETURN_VALUES, 60, 2},
    {OP_YIELD_VALUES, 61, 3},
    {OP_HALT, 62, 1},
    {OP_MAKE_RANGE, 63, 3},
    {OP_ONCE_CHECK, 64, 3},
    {OP_ONCE_STORE, 65, 2},
    {OP_NEW_ARRAY, 66, 1},
    {OP_ARRAY_PUSH, 67, 2},
    {OP_NEW_MAP, 68, 1},
    {OP_MAP_PUT, 69, 2},
    {OP_MAP_DEFAULT, 70, 2},
    {OP_BEGIN_CLASS, 71, 2},
    {OP_END_CLASS, 72, 1},
    {OP_DEFINE_IN_CLASS, 73, 5},
    {OP_DEFINE_ON_OBJECT, 74, 4},
    {OP_NEW_CLOSURE, 75, 3},
    {OP_NEW_ACCESSOR, 76, 3},
    {OP_ENTER_TRY, 77, 2},
    {OP_LEAVE_TRY, 78, 1},
    {OP_PUSH_RETURN, 79, 2},
    {OP_POP_RETURN, 80, 1},
    {OP_RAISE, 81, 1},
    {OP_CHECK_ASSERT, 82, 1},
    {OP_BREAKPOINT, 83, 1},
    {OP_NOP, 84, 1},
    {OP_ADD_SMALL, 85, 3},
    {OP_SUBTRACT_SMALL, 86, 3},
    {OP_TEST_EQUAL_SMALL, 87, 2},
    {OP_TEST_LESS_SMALL, 88, 2},
    {OP_TEST_GREATER_SMALL, 89, 2},
    {OP_UPDATE_FILE_VAR, 90, 4},
};
// clang-format on

TEST(OpcodeNumbers, EveryInstructionKeepsItsNumberAndSize) {
  // Checked first, and fatal, so an opcode appended to the table without a pin here, or a pin
  // whose opcode was removed, stops the test before the per-entry checks run.
  ASSERT_EQ(std::size(kPinnedOpcodes), size_t(OPCODE_COUNT));
  for (const PinnedOpcode& pin : kPinnedOpcodes) {
    // The message carries the pinned number, so the failure names the entry that moved; inserting
    // an entry before OP_NOP, for instance, makes OP_NOP 85 and fails the pin {OP_NOP, 84, 1}.
    EXPECT_EQ(int(pin.op), pin.number) << "instruction number " << pin.number;
    // opcode_words is indexed by the opcode itself; a changed size shifts where every following
    // instruction in a saved unit starts, so each entry's size is pinned along with its number.
    EXPECT_EQ(int(opcode_words[pin.op]), pin.words) << "instruction number " << pin.number;
  }
}

}  // namespace
