// Identifiers: member and variable names, always small or interned, so two
// names are equal exactly when their values are identical. The 99 predefined
// names are interned first, so predefined identifier n is intern entry n.
#pragma once
#include <cstdint>

#include "runtime/text/string_value.h"

// (C++ name, text) in identifier-number order, from 1. 1-37 are the
// language's keywords; KEYWORD_END closes them. The numbers are stored
// (identifier n is intern entry n): add at the end only (the test pins them).
// clang-format off
#define PITVANE_PREDEFINED_IDENTIFIERS(X)   \
  X(IF,              "if")                  \
  X(FOR,             "for")                 \
  X(ELSE,            "else")                \
  X(FUN,             "fun")                 \
  X(METHOD,          "method")              \
  X(DO,              "do")                  \
  X(WHILE,           "while")               \
  X(CONTINUE,        "continue")            \
  X(BREAK,           "break")               \
  X(FIBER,           "fiber")               \
  X(YIELD,           "yield")               \
  X(RETURN,          "return")              \
  X(ONCE,            "once")                \
  X(NULL,            "null")                \
  X(UNDEFINED,       "undefined")           \
  X(FALSE,           "false")               \
  X(TRUE,            "true")                \
  X(XYLO,            "xylo")                \
  X(TRY,             "try")                 \
  X(CATCH,           "catch")               \
  X(FINALLY,         "finally")             \
  X(THROW,           "throw")               \
  X(CLASS,           "class")               \
  X(CALLEE,          "callee")              \
  X(THIS,            "this")                \
  X(DOFUN,           "dofun")               \
  X(IS,              "is")                  \
  X(IN,              "in")                  \
  X(ASSERT,          "assert")              \
  X(NOBREAK,         "nobreak")             \
  X(SWITCH,          "switch")              \
  X(CASE,            "case")                \
  X(DEFAULT,         "default")             \
  X(SINGLETON,       "singleton")           \
  X(PUBLIC,          "public")              \
  X(PROTECTED,       "protected")           \
  X(PRIVATE,         "private")             \
  X(KEYWORD_END,     "keyword_end")         \
  X(OP_CALL,         "op_call")             \
  X(OP_INC,          "op_inc")              \
  X(OP_DEC,          "op_dec")              \
  X(OP_POS,          "op_pos")              \
  X(OP_NEG,          "op_neg")              \
  X(OP_COM,          "op_com")              \
  X(OP_AT,           "op_at")               \
  X(OP_SET_AT,       "op_set_at")           \
  X(OP_RANGE,        "op_range")            \
  X(OP_ADD,          "op_add")              \
  X(OP_SUB,          "op_sub")              \
  X(OP_CAT,          "op_cat")              \
  X(OP_MUL,          "op_mul")              \
  X(OP_DIV,          "op_div")              \
  X(OP_MOD,          "op_mod")              \
  X(OP_AND,          "op_and")              \
  X(OP_OR,           "op_or")               \
  X(OP_XOR,          "op_xor")              \
  X(OP_SHL,          "op_shl")              \
  X(OP_SHR,          "op_shr")              \
  X(OP_USHR,         "op_ushr")             \
  X(OP_ADD_ASSIGN,   "op_add_assign")       \
  X(OP_SUB_ASSIGN,   "op_sub_assign")       \
  X(OP_CAT_ASSIGN,   "op_cat_assign")       \
  X(OP_MUL_ASSIGN,   "op_mul_assign")       \
  X(OP_DIV_ASSIGN,   "op_div_assign")       \
  X(OP_MOD_ASSIGN,   "op_mod_assign")       \
  X(OP_AND_ASSIGN,   "op_and_assign")       \
  X(OP_OR_ASSIGN,    "op_or_assign")        \
  X(OP_XOR_ASSIGN,   "op_xor_assign")       \
  X(OP_SHL_ASSIGN,   "op_shl_assign")       \
  X(OP_SHR_ASSIGN,   "op_shr_assign")       \
  X(OP_USHR_ASSIGN,  "op_ushr_assign")      \
  X(OP_EQ,           "op_eq")               \
  X(OP_LT,           "op_lt")               \
  X(OP_IN,           "op_in")               \
  X(TO_I,            "to_i")                \
  X(TO_F,            "to_f")                \
  X(TO_S,            "to_s")                \
  X(OP_TO_ARRAY,     "op_to_array")         \
  X(OP_TO_MAP,       "op_to_map")           \
  X(SERIAL_SAVE,     "serial_save")         \
  X(SERIAL_LOAD,     "serial_load")         \
  X(INITIALIZE,      "initialize")          \
  X(P,               "p")                   \
  X(FILELOCAL,       "filelocal")           \
  X(TOPLEVEL,        "toplevel")            \
  X(DEBUG,           "debug")               \
  X(ARG,             "arg")                 \
  X(EACH,            "each")                \
  X(BLOCK_FIRST,     "block_first")         \
  X(BLOCK_NEXT,      "block_next")          \
  X(BLOCK_BREAK,     "block_break")         \
  X(LIB,             "lib")                 \
  X(GLOBAL,          "global")              \
  X(STDIN,           "stdin")               \
  X(STDOUT,          "stdout")              \
  X(STDERR,          "stderr")              \
  X(BUILTIN,         "builtin")             \
  X(FILESYSTEM,      "filesystem")          \
  X(UNKNOWN,         "UNKNOWN")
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

// Text of predefined identifier n (1-99); null outside that range.
const char* predefined_identifier_name(uint32_t n);
// The values of the predefined identifiers in the open runtime's intern
// table, made once with it: the runtime asks for some of them (initialize,
// op_call) on every construction or call.
extern ScriptValue g_predefined_identifiers[ID_END];
class InternTable;
// Makes the values from a table holding the predefined texts as its first
// entries.
void remember_predefined_identifiers(const InternTable& table);
// The identifier value of predefined identifier n: small when its text has
// three bytes or fewer, otherwise interned.
inline ScriptValue predefined_identifier(uint32_t n) { return g_predefined_identifiers[n]; }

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
