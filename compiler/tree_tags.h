// Parse-tree node tags: the parser's output and the code generator's input.
// The children of each tag are listed beside it; "name" children are raw
// identifier strings, absent parts are null.
#pragma once
#include <cstdint>

#define PITVANE_TREE_TAGS(X)                                                                 \
  X(LIST, "list")           /* any number: a list, or a two-child pair */                    \
  X(NULL, "null")           /* none; also the empty statement */                             \
  X(UNDEFINED, "undefined") /* none; also "()" */                                            \
  X(TRUE, "true")                                                                            \
  X(FALSE, "false")                                                                          \
  X(CALLEE, "callee")                                                                        \
  X(THIS, "this")                                                                            \
  X(NUMBER, "number") /* value (Int or Float) */                                             \
  X(STRING, "string") /* kind (0 plain, 1 text, 2 format), text */                           \
  X(ARRAY, "array")   /* none, or one LIST of elements */                                    \
  X(MAP, "map")       /* none, or one LIST of LIST (key, value) pairs */                     \
  X(VALUES, "values") /* one LIST */                                                         \
  X(ADD, "add")       /* 12-37: left, right */                                               \
  X(SUB, "sub")                                                                              \
  X(CAT, "cat")                                                                              \
  X(MUL, "mul")                                                                              \
  X(DIV, "div")                                                                              \
  X(MOD, "mod")                                                                              \
  X(BIT_AND, "bit_and")                                                                      \
  X(BIT_OR, "bit_or")                                                                        \
  X(BIT_XOR, "bit_xor")                                                                      \
  X(SHL, "shl")                                                                              \
  X(SHR, "shr")                                                                              \
  X(USHR, "ushr")                                                                            \
  X(EQ, "eq")                                                                                \
  X(NE, "ne")                                                                                \
  X(LT, "lt")                                                                                \
  X(LE, "le")                                                                                \
  X(GT, "gt")                                                                                \
  X(GE, "ge")                                                                                \
  X(RAW_EQ, "raw_eq")                                                                        \
  X(RAW_NE, "raw_ne")                                                                        \
  X(IN, "in")                                                                                \
  X(NOT_IN, "not_in")                                                                        \
  X(IS, "is")                                                                                \
  X(NOT_IS, "not_is")                                                                        \
  X(AND_AND, "and_and")                                                                      \
  X(OR_OR, "or_or")                                                                          \
  X(CATCH_VALUE, "catch_value") /* expression, catch name, fallback */                       \
  X(PLUS, "plus")               /* 39-42: operand */                                         \
  X(MINUS, "minus")                                                                          \
  X(COMPLEMENT, "complement")                                                                \
  X(NOT, "not")                                                                              \
  X(RANGE, "range")   /* kind (0 .., 1 ..<, 2 <.., 3 <..<), left, right */                   \
  X(FUN, "fun")       /* kind (3 fun, 4 lambda, 5 method, 6 fiber), params, rest, body */    \
  X(CLASS, "class")   /* kind (1 class, 2 singleton), bases, members */                      \
  X(ONCE, "once")     /* expression */                                                       \
  X(IVAR, "ivar")     /* name */                                                             \
  X(NAME, "name")     /* name */                                                             \
  X(AT, "at")         /* object, index */                                                    \
  X(COND, "cond")     /* condition, then, else */                                            \
  X(MEMBER, "member") /* 51-54: object, name (or node), secondary key */                     \
  X(MEMBER_Q, "member_q")                                                                    \
  X(SEND, "send")                                                                            \
  X(SEND_Q, "send_q")                                                                        \
  X(CALL, "call")             /* callee, LIST of (name, value) pairs, spread */              \
  X(YIELD, "yield")           /* one LIST */                                                 \
  X(INC, "inc")               /* target */                                                   \
  X(DEC, "dec")               /* target */                                                   \
  X(ADD_ASSIGN, "add_assign") /* 59-70: target, value */                                     \
  X(SUB_ASSIGN, "sub_assign")                                                                \
  X(CAT_ASSIGN, "cat_assign")                                                                \
  X(MUL_ASSIGN, "mul_assign")                                                                \
  X(DIV_ASSIGN, "div_assign")                                                                \
  X(MOD_ASSIGN, "mod_assign")                                                                \
  X(BIT_AND_ASSIGN, "bit_and_assign")                                                        \
  X(BIT_OR_ASSIGN, "bit_or_assign")                                                          \
  X(BIT_XOR_ASSIGN, "bit_xor_assign")                                                        \
  X(SHL_ASSIGN, "shl_assign")                                                                \
  X(SHR_ASSIGN, "shr_assign")                                                                \
  X(USHR_ASSIGN, "ushr_assign")                                                              \
  X(RETURN, "return")               /* one LIST */                                           \
  X(ASSERT, "assert")               /* expression, source text STRING, message */            \
  X(THROW, "throw")                 /* expression */                                         \
  X(TRY, "try")                     /* body, catch name, catch body, finally body */         \
  X(IF, "if")                       /* condition (or DEFINE), then, else */                  \
  X(LOOP, "loop")                   /* label, init, condition, next, body, else, nobreak */  \
  X(MULTI_ASSIGN, "multi_assign")   /* targets LIST, values LIST */                          \
  X(MULTI_DEFINE, "multi_define")   /* targets LIST, values LIST */                          \
  X(ASSIGN, "assign")               /* target, value */                                      \
  X(DEFINE, "define")               /* target, value */                                      \
  X(MEMBER_DEFINE, "member_define") /* accessibility, name, secondary key, value */          \
  X(IVAR_DECL, "ivar_decl")         /* accessibility, name, initial value */                 \
  X(BREAK, "break")                 /* label */                                              \
  X(CONTINUE, "continue")           /* label */                                              \
  X(PAREN, "paren")                 /* one SEND written in parentheses */                    \
  X(BLOCK, "block")                 /* one LIST of statements */                             \
  X(SWITCH, "switch")               /* subject, LIST of (values LIST, statement), default */ \
  X(TOPLEVEL, "toplevel")           /* one LIST of statements */

enum TreeTag : int32_t {
#define PITVANE_TAG_ENUM(name, text) TAG_##name,
  PITVANE_TREE_TAGS(PITVANE_TAG_ENUM)
#undef PITVANE_TAG_ENUM
      TAG_COUNT
};

static_assert(TAG_ADD == 12 && TAG_EQ == 24 && TAG_CATCH_VALUE == 38 && TAG_RANGE == 43);
static_assert(TAG_CALL == 55 && TAG_ADD_ASSIGN == 59 && TAG_RETURN == 71 && TAG_TOPLEVEL == 88);

// Short lower-case name of a tag ("add", "send"...), null outside 0-88.
const char* tree_tag_name(int32_t tag);

// Function literal kinds and class literal kinds (the first child of FUN and
// CLASS).
enum LiteralKind : int32_t {
  KIND_CLASS = 1,
  KIND_SINGLETON = 2,
  KIND_FUN = 3,
  KIND_LAMBDA = 4,
  KIND_METHOD = 5,
  KIND_FIBER = 6,
};
