// Identifiers: member and variable names, always small or interned, so two
// names are equal exactly when their values are identical. The 99 predefined
// names are interned first, so predefined identifier n is intern entry n.
#pragma once
#include <cstdint>

#include "runtime/text/string_value.h"

// (C++ name, text) in identifier-number order, from 1. 1-37 are the
// language's keywords; KEYWORD_END closes them. The numbers are stored
// (identifier n is intern entry n): add at the end only.
// clang-format off
#define PITVANE_PREDEFINED_IDENTIFIERS(X)           \
  X(IF,              "if")              /*  1 */    \
  X(FOR,             "for")             /*  2 */    \
  X(ELSE,            "else")            /*  3 */    \
  X(FUN,             "fun")             /*  4 */    \
  X(METHOD,          "method")          /*  5 */    \
  X(DO,              "do")              /*  6 */    \
  X(WHILE,           "while")           /*  7 */    \
  X(CONTINUE,        "continue")        /*  8 */    \
  X(BREAK,           "break")           /*  9 */    \
  X(FIBER,           "fiber")           /* 10 */    \
  X(YIELD,           "yield")           /* 11 */    \
  X(RETURN,          "return")          /* 12 */    \
  X(ONCE,            "once")            /* 13 */    \
  X(NULL,            "null")            /* 14 */    \
  X(UNDEFINED,       "undefined")       /* 15 */    \
  X(FALSE,           "false")           /* 16 */    \
  X(TRUE,            "true")            /* 17 */    \
  X(XYLO,            "xylo")            /* 18 */    \
  X(TRY,             "try")             /* 19 */    \
  X(CATCH,           "catch")           /* 20 */    \
  X(FINALLY,         "finally")         /* 21 */    \
  X(THROW,           "throw")           /* 22 */    \
  X(CLASS,           "class")           /* 23 */    \
  X(CALLEE,          "callee")          /* 24 */    \
  X(THIS,            "this")            /* 25 */    \
  X(DOFUN,           "dofun")           /* 26 */    \
  X(IS,              "is")              /* 27 */    \
  X(IN,              "in")              /* 28 */    \
  X(ASSERT,          "assert")          /* 29 */    \
  X(NOBREAK,         "nobreak")         /* 30 */    \
  X(SWITCH,          "switch")          /* 31 */    \
  X(CASE,            "case")            /* 32 */    \
  X(DEFAULT,         "default")         /* 33 */    \
  X(SINGLETON,       "singleton")       /* 34 */    \
  X(PUBLIC,          "public")          /* 35 */    \
  X(PROTECTED,       "protected")       /* 36 */    \
  X(PRIVATE,         "private")         /* 37 */    \
  X(KEYWORD_END,     "keyword_end")     /* 38 */    \
  X(OP_CALL,         "op_call")         /* 39 */    \
  X(OP_INC,          "op_inc")          /* 40 */    \
  X(OP_DEC,          "op_dec")          /* 41 */    \
  X(OP_POS,          "op_pos")          /* 42 */    \
  X(OP_NEG,          "op_neg")          /* 43 */    \
  X(OP_COM,          "op_com")          /* 44 */    \
  X(OP_AT,           "op_at")           /* 45 */    \
  X(OP_SET_AT,       "op_set_at")       /* 46 */    \
  X(OP_RANGE,        "op_range")        /* 47 */    \
  X(OP_ADD,          "op_add")          /* 48 */    \
  X(OP_SUB,          "op_sub")          /* 49 */    \
  X(OP_CAT,          "op_cat")          /* 50 */    \
  X(OP_MUL,          "op_mul")          /* 51 */    \
  X(OP_DIV,          "op_div")          /* 52 */    \
  X(OP_MOD,          "op_mod")          /* 53 */    \
  X(OP_AND,          "op_and")          /* 54 */    \
  X(OP_OR,           "op_or")           /* 55 */    \
  X(OP_XOR,          "op_xor")          /* 56 */    \
  X(OP_SHL,          "op_shl")          /* 57 */    \
  X(OP_SHR,          "op_shr")          /* 58 */    \
  X(OP_USHR,         "op_ushr")         /* 59 */    \
  X(OP_ADD_ASSIGN,   "op_add_assign")   /* 60 */    \
  X(OP_SUB_ASSIGN,   "op_sub_assign")   /* 61 */    \
  X(OP_CAT_ASSIGN,   "op_cat_assign")   /* 62 */    \
  X(OP_MUL_ASSIGN,   "op_mul_assign")   /* 63 */    \
  X(OP_DIV_ASSIGN,   "op_div_assign")   /* 64 */    \
  X(OP_MOD_ASSIGN,   "op_mod_assign")   /* 65 */    \
  X(OP_AND_ASSIGN,   "op_and_assign")   /* 66 */    \
  X(OP_OR_ASSIGN,    "op_or_assign")    /* 67 */    \
  X(OP_XOR_ASSIGN,   "op_xor_assign")   /* 68 */    \
  X(OP_SHL_ASSIGN,   "op_shl_assign")   /* 69 */    \
  X(OP_SHR_ASSIGN,   "op_shr_assign")   /* 70 */    \
  X(OP_USHR_ASSIGN,  "op_ushr_assign")  /* 71 */    \
  X(OP_EQ,           "op_eq")           /* 72 */    \
  X(OP_LT,           "op_lt")           /* 73 */    \
  X(OP_IN,           "op_in")           /* 74 */    \
  X(TO_I,            "to_i")            /* 75 */    \
  X(TO_F,            "to_f")            /* 76 */    \
  X(TO_S,            "to_s")            /* 77 */    \
  X(OP_TO_ARRAY,     "op_to_array")     /* 78 */    \
  X(OP_TO_MAP,       "op_to_map")       /* 79 */    \
  X(SERIAL_SAVE,     "serial_save")     /* 80 */    \
  X(SERIAL_LOAD,     "serial_load")     /* 81 */    \
  X(INITIALIZE,      "initialize")      /* 82 */    \
  X(P,               "p")               /* 83 */    \
  X(FILELOCAL,       "filelocal")       /* 84 */    \
  X(TOPLEVEL,        "toplevel")        /* 85 */    \
  X(DEBUG,           "debug")           /* 86 */    \
  X(ARG,             "arg")             /* 87 */    \
  X(EACH,            "each")            /* 88 */    \
  X(BLOCK_FIRST,     "block_first")     /* 89 */    \
  X(BLOCK_NEXT,      "block_next")      /* 90 */    \
  X(BLOCK_BREAK,     "block_break")     /* 91 */    \
  X(LIB,             "lib")             /* 92 */    \
  X(GLOBAL,          "global")          /* 93 */    \
  X(STDIN,           "stdin")           /* 94 */    \
  X(STDOUT,          "stdout")          /* 95 */    \
  X(STDERR,          "stderr")          /* 96 */    \
  X(BUILTIN,         "builtin")         /* 97 */    \
  X(FILESYSTEM,      "filesystem")      /* 98 */    \
  X(UNKNOWN,         "UNKNOWN")         /* 99 */
// clang-format on

enum PredefinedIdentifier : uint32_t {
  ID_NONE = 0,
#define PITVANE_ID_ENUM(name, text) ID_##name,
  PITVANE_PREDEFINED_IDENTIFIERS(PITVANE_ID_ENUM)
#undef PITVANE_ID_ENUM
      ID_END
};

constexpr uint32_t PREDEFINED_IDENTIFIER_COUNT = ID_END - 1;
static_assert(PREDEFINED_IDENTIFIER_COUNT == 99);
static_assert(ID_KEYWORD_END == 38 && ID_OP_CALL == 39 && ID_UNKNOWN == 99);

// Text of predefined identifier n (1-99); null outside that range.
const char* predefined_identifier_name(uint32_t n);
// The identifier value of predefined identifier n: small when its text has
// three bytes or fewer, otherwise interned.
ScriptValue predefined_identifier(uint32_t n);

// Small when length <= 3, otherwise interned with the given hash.
ScriptValue make_identifier_hashed(const char* chars, uint32_t length, uint32_t hash, bool literal);
// For program literals: the characters must outlive the runtime.
ScriptValue make_identifier(const char* chars, uint32_t length);

// The value of characters the intern table holds.
inline ScriptValue interned_value(const char* interned, uint32_t length) {
  uint32_t tag_length = length < STRING_LENGTH_SATURATED ? length : STRING_LENGTH_SATURATED;
  return ScriptValue::make_bits(TYPE_INTERNED_STRING | tag_length << STRING_LENGTH_SHIFT,
                                reinterpret_cast<uintptr_t>(interned));
}

// Interns a string that is not an identifier and has no interned copy noted.
ScriptValue intern_new_string(const ScriptValue& string);

// Small and interned strings as they are; other strings become the interned
// copy of their characters. Inline for map keys: a heap string asks once and
// then remembers the answer.
inline ScriptValue identifier_from_string(const ScriptValue& string) {
  if (is_identifier_form(string)) return string;
  if (string.type() == TYPE_HEAP_STRING) {
    const auto* body = static_cast<const StringBody*>(string.object());
    if (body->interned) return interned_value(body->interned, body->length);
  }
  return intern_new_string(string);
}
// As identifier_from_string for strings; null, undefined and false pass
// through (absent map keys and names stay absent).
ScriptValue intern_value(const ScriptValue& value);

// Identifier number of an interned name (its intern entry index; stable from
// run to run for the same interning order); 0 for small names and
// non-identifiers.
uint32_t identifier_number(const ScriptValue& identifier);

// An identifier built from transient characters (copied when interned).
class ScriptIdentifier : public ScriptValue {
 public:
  ScriptIdentifier() : ScriptValue(empty_string) {}
  explicit ScriptIdentifier(const char* text);
  ScriptIdentifier(const char* chars, uint32_t length);
  explicit ScriptIdentifier(const ScriptValue& identifier) : ScriptValue(identifier_from_string(identifier)) {}
};
