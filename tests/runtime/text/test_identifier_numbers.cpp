// The predefined identifiers' numbers are fixed: identifier n is intern
// entry n in every runtime, and the instruction fallbacks count from the
// first operator member (op_inc + k is the member of the k-th unary
// instruction). Every one is pinned here, so that an entry inserted, moved
// or removed in the table in runtime/text/identifiers.h fails a test.
#include <gtest/gtest.h>

#include <iterator>

#include "runtime/text/identifiers.h"

namespace {

// One expected pairing of enumerator, intern entry number and name text.
struct PinnedIdentifier {
  // The enumerator under test; its integer value must equal number.
  PredefinedIdentifier id;
  // The expected entry number, written as a literal, so an enumerator whose value shifts is caught
  // instead of being trusted.
  uint32_t number;
  // The name predefined_identifier_name must return for number; it also labels the failure
  // messages.
  const char* text;
};

// clang-format off
constexpr PinnedIdentifier kPinnedIdentifiers[] = {
    {ID_IF, 1, "if"},
    {ID_FOR, 2, "for"},
    {ID_ELSE, 3, "else"},
    {ID_FUN, 4, "fun"},
    {ID_METHOD, 5, "method"},
    {ID_DO, 6, "do"},
    {ID_WHILE, 7, "while"},
    {ID_CONTINUE, 8, "continue"},
    {ID_BREAK, 9, "break"},
    {ID_FIBER, 10, "fiber"},
    {ID_YIELD, 11, "yield"},
    {ID_RETURN, 12, "return"},
    {ID_ONCE, 13, "once"},
    {ID_NULL, 14, "null"},
    {ID_UNDEFINED, 15, "undefined"},
    {ID_FALSE, 16, "false"},
    {ID_TRUE, 17, "true"},
    {ID_XYLO, 18, "xylo"},
    {ID_TRY, 19, "try"},
    {ID_CATCH, 20, "catch"},
    {ID_FINALLY, 21, "finally"},
    {ID_THROW, 22, "throw"},
    {ID_CLASS, 23, "class"},
    {ID_CALLEE, 24, "callee"},
    {ID_THIS, 25, "this"},
    {ID_DOFUN, 26, "dofun"},
    {ID_IS, 27, "is"},
    {ID_IN, 28, "in"},
    {ID_ASSERT, 29, "assert"},
    {ID_NOBREAK, 30, "nobreak"},
    {ID_SWITCH, 31, "switch"},
    {ID_CASE, 32, "case"},
    {ID_DEFAULT, 33, "default"},
    {ID_SINGLETON, 34, "singleton"},
    {ID_PUBLIC, 35, "public"},
    {ID_PROTECTED, 36, "protected"},
    {ID_PRIVATE, 37, "private"},
    {ID_KEYWORD_END, 38, "keyword_end"},
    {ID_OP_CALL, 39, "op_call"},
    {ID_OP_INC, 40, "op_inc"},
    {ID_OP_DEC, 41, "op_dec"},
    {ID_OP_POS, 42, "op_pos"},
    {ID_OP_NEG, 43, "op_neg"},
    {ID_OP_COM, 44, "op_com"},
    {ID_OP_AT, 45, "op_at"},
    {ID_OP_SET_AT, 46, "op_set_at"},
    {ID_OP_RANGE, 47, "op_range"},
    {ID_OP_ADD, 48, "op_add"},
    {ID_OP_SUB, 49, "op_sub"},
    {ID_OP_CAT, 50, "op_cat"},
    {ID_OP_MUL, 51, "op_mul"},
    {ID_OP_DIV, 52, "op_div"},
    {ID_OP_MOD, 53, "op_mod"},
    {ID_OP_AND, 54, "op_and"},
    {ID_OP_OR, 55, "op_or"},
    {ID_OP_XOR, 56, "op_xor"},
    {ID_OP_SHL, 57, "op_shl"},
    {ID_OP_SHR, 58, "op_shr"},
    {ID_OP_USHR, 59, "op_ushr"},
    {ID_OP_ADD_ASSIGN, 60, "op_add_assign"},
    {ID_OP_SUB_ASSIGN, 61, "op_sub_assign"},
    {ID_OP_CAT_ASSIGN, 62, "op_cat_assign"},
    {ID_OP_MUL_ASSIGN, 63, "op_mul_assign"},
    {ID_OP_DIV_ASSIGN, 64, "op_div_assign"},
    {ID_OP_MOD_ASSIGN, 65, "op_mod_assign"},
    {ID_OP_AND_ASSIGN, 66, "op_and_assign"},
    {ID_OP_OR_ASSIGN, 67, "op_or_assign"},
    {ID_OP_XOR_ASSIGN, 68, "op_xor_assign"},
    {ID_OP_SHL_ASSIGN, 69, "op_shl_assign"},
    {ID_OP_SHR_ASSIGN, 70, "op_shr_assign"},
    {ID_OP_USHR_ASSIGN, 71, "op_ushr_assign"},
    {ID_OP_EQ, 72, "op_eq"},
    {ID_OP_LT, 73, "op_lt"},
    {ID_OP_IN, 74, "op_in"},
    {ID_TO_I, 75, "to_i"},
    {ID_TO_F, 76, "to_f"},
    {ID_TO_S, 77, "to_s"},
    {ID_OP_TO_ARRAY, 78, "op_to_array"},
    {ID_OP_TO_MAP, 79, "op_to_map"},
    {ID_SERIAL_SAVE, 80, "serial_save"},
    {ID_SERIAL_LOAD, 81, "serial_load"},
    {ID_INITIALIZE, 82, "initialize"},
    {ID_P, 83, "p"},
    {ID_FILELOCAL, 84, "filelocal"},
    {ID_TOPLEVEL, 85, "toplevel"},
    {ID_DEBUG, 86, "debug"},
    {ID_ARG, 87, "arg"},
    {ID_EACH, 88, "each"},
    {ID_BLOCK_FIRST, 89, "block_first"},
    {ID_BLOCK_NEXT, 90, "block_next"},
    {ID_BLOCK_BREAK, 91, "block_break"},
    {ID_LIB, 92, "lib"},
    {ID_GLOBAL, 93, "global"},
    {ID_STDIN, 94, "stdin"},
    {ID_STDOUT, 95, "stdout"},
    {ID_STDERR, 96, "stderr"},
    {ID_BUILTIN, 97, "builtin"},
    {ID_FILESYSTEM, 98, "filesystem"},
    {ID_UNKNOWN, 99, "UNKNOWN"},
};
// clang-format on

TEST(IdentifierNumbers, EveryPredefinedIdentifierKeepsItsNumberAndText) {
  // The pin list must be exactly as long as the enum's count, so an identifier added without a pin
  // fails here; an enumerator that is removed or renamed still named in the list stops the test
  // from compiling.
  ASSERT_EQ(std::size(kPinnedIdentifiers), size_t(PREDEFINED_IDENTIFIER_COUNT));
  // The pins run 1 through 99 with no gaps, so every predefined number is checked once.
  for (const PinnedIdentifier& pin : kPinnedIdentifiers) {
    // Compares the enumerator's value with the literal, catching an entry that was inserted or
    // moved in the enum.
    EXPECT_EQ(uint32_t(pin.id), pin.number) << pin.text;
    // Looks the name up by the literal number, not by the enumerator, so the name table is checked
    // apart from the enum's values.
    EXPECT_STREQ(predefined_identifier_name(pin.number), pin.text) << "identifier number " << pin.number;
  }
}

}  // namespace
