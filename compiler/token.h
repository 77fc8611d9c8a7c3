// Tokens: immediate values whose tag word carries the flags and the kind and
// whose payload carries the punctuator code, the number or the keyword id.
#pragma once
#include <bit>
#include <cstdint>
#include <string>

#include "runtime/core/value.h"

enum TokenKind : uint32_t {
  TOKEN_PUNCT = 0,
  TOKEN_INT = 1,
  TOKEN_FLOAT = 2,
  TOKEN_IDENTIFIER = 3,
  TOKEN_KEYWORD = 4,
};

constexpr uint32_t TOKEN_BLANK_BEFORE = 1;
constexpr uint32_t TOKEN_BLANK_AFTER = 2;

// The characters of a punctuator packed little-endian: "!=" is 0x3D21.
constexpr uint32_t punct_code(const char* text) {
  uint32_t code = 0;
  for (int i = 0; i < 4 && text[i]; ++i) code |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return code;
}

// The end of the source is the punctuator with code 0.
constexpr uint32_t PUNCT_END = 0;

inline ScriptValue make_token(TokenKind kind, uint32_t flags, uint32_t payload) {
  return ScriptValue::make_bits(flags * 4096 + kind * 256 + TYPE_IMMEDIATE, payload);
}

inline bool is_token(const ScriptValue& v) { return v.type() == TYPE_IMMEDIATE; }
inline TokenKind token_kind(const ScriptValue& v) { return static_cast<TokenKind>((v.tag >> 8) & 0xF); }
inline uint32_t token_flags(const ScriptValue& v) { return v.tag >> 12; }
inline bool token_blank_before(const ScriptValue& v) { return token_flags(v) & TOKEN_BLANK_BEFORE; }
inline bool token_blank_after(const ScriptValue& v) { return token_flags(v) & TOKEN_BLANK_AFTER; }
inline uint32_t token_payload(const ScriptValue& v) { return static_cast<uint32_t>(v.payload); }
inline int32_t token_int(const ScriptValue& v) { return static_cast<int32_t>(token_payload(v)); }
inline float token_float(const ScriptValue& v) { return std::bit_cast<float>(token_payload(v)); }

inline bool is_punct_token(const ScriptValue& v, uint32_t code) {
  return is_token(v) && token_kind(v) == TOKEN_PUNCT && token_payload(v) == code;
}
inline bool is_keyword_token(const ScriptValue& v, uint32_t id) {
  return is_token(v) && token_kind(v) == TOKEN_KEYWORD && token_payload(v) == id;
}
inline bool is_end_token(const ScriptValue& v) { return !is_token(v) || is_punct_token(v, PUNCT_END); }

// The characters of a punctuator code.
inline std::string punct_text(uint32_t code) {
  std::string text;
  for (; code; code >>= 8) text += static_cast<char>(code & 0xFF);
  return text;
}
