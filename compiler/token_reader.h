// TokenReader: turns the characters of a source Executor into tokens, one at
// a time and only when the parser asks for one, so that the source position
// is always right after the last token made and the parser can switch to
// reading a quoted text straight after an opening delimiter.
#pragma once
#include <cstdint>
#include <string>

#include "compiler/token.h"
#include "runtime/xpat/xpat_executor.h"

class TokenReader : public Executor {
 public:
  static constexpr int32_t RING_SIZE = 8;

  // A reader over `source` (a source Executor); lexical errors go to the
  // source's error list.
  static ScriptValue make(const ScriptValue& source);
  static TokenReader* from_value(const ScriptValue& value);

  explicit TokenReader(const ScriptValue& source);

  // The token at the read index, made on demand.
  const ScriptValue& peek_token();
  // peek_token, then past it. An identifier token is followed by its name
  // slot, which read_name takes.
  ScriptValue read_token();
  ScriptValue read_name();
  // The source line on which the token at the read index begins.
  int32_t peek_line();

  // The text up to the matching close character, with escapes; nesting of
  // the open character is counted when it differs from the close one.
  ScriptValue read_quoted(int open, int close);

  int32_t read_index() const { return read_index_; }
  // Rewinds (or moves forward) over slots already made; never over more
  // than the ring holds.
  void set_read_index(int32_t index) { read_index_ = index; }
  uint64_t tokens_made() const { return tokens_made_; }
  Executor* source() const { return source_; }

 protected:
  void visit_children(int delta) override;
  void release_members() override;

 private:
  void next_token();
  void push_slot(const ScriptValue& value);
  void push_token(TokenKind kind, uint32_t payload);
  void push_name(const ScriptValue& name);
  bool follow(int c);
  bool is_identifier_char_at(int32_t n);
  bool is_multibyte_at(int32_t n);
  void skip_line();
  void skip_block_comment();
  void read_identifier();
  uint32_t keyword_id(const ScriptValue& name) const;
  void read_punctuator(int c);
  void read_number();
  void read_int_digits(int base, uint32_t value);
  void read_float();
  void error(const char* key, std::initializer_list<ErrorArg> args = {});

  std::string literal_;
  ScriptValue ring_[RING_SIZE];
  int32_t ring_lines_[RING_SIZE] = {};
  int32_t token_line_ = 1;  // where the token being made begins
  int32_t read_index_ = 0;
  int32_t write_index_ = 0;
  uint32_t blank_before_ = 0;
  ScriptValue source_value_;
  Executor* source_;
  uint64_t tokens_made_ = 0;
  // The keywords of three bytes or fewer are small strings, which carry no
  // identifier number; these are looked up among themselves.
  ScriptValue short_keywords_[8];
  uint32_t short_keyword_ids_[8] = {};
  int32_t short_keyword_count_ = 0;
};
