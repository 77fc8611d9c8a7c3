// ScriptParser: recursive descent over the tokens of a TokenReader. Every
// construct pushes its parts on the source Executor's tree stack and folds
// them into one TreeNode (see tree_tags.h). Errors never stop parsing: they
// go to the source's error list and a null stands in for what was missing.
//
// Expressions are in expression_parser.cpp, statements and class bodies in
// statement_parser.cpp; this header and parser_core.cpp hold the token and
// tree helpers shared by both, and the entry points.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "compiler/token.h"
#include "compiler/tree_tags.h"
#include "runtime/vm/error.h"
#include "runtime/core/value.h"

class Executor;
class TokenReader;
struct TreeNode;

// A saved token position for backtracking over the few tokens just looked at.
struct ScriptParserState {
  ScriptValue current;
  int32_t read_index = 0;
};

// Operator precedence levels: an operator of level P binds inside an
// expression parsed at level L when L < P.
enum Precedence : int32_t {
  PREC_CATCH = 0x1002,
  PREC_COND = 0x1003,
  PREC_OR_OR = 0x1004,
  PREC_AND_AND = 0x1005,
  PREC_BIT_OR = 0x1006,
  PREC_BIT_XOR = 0x1007,
  PREC_BIT_AND = 0x1008,
  PREC_COMPARE = 0x1009,
  PREC_SHIFT = 0x100A,
  PREC_ADD = 0x100B,
  PREC_MUL = 0x100C,
  PREC_PREFIX = 0x100D,
  PREC_POSTFIX = 0x100E,
  PREC_MEMBER = 0x100F,
  PREC_ONCE = 0x1010,
  PREC_ONCE_SPACED = 0xFEE,
};

// The spacing adjustment: a blank beside an operator loosens it by this much.
constexpr int32_t SPACING_ADJUSTMENT = 17;

class ScriptParser {
 public:
  // Deeper nesting of expressions, statements and class bodies than this,
  // or than the native stack has room for, is reported as a syntax error
  // instead of exhausting the native stack.
  static constexpr int32_t NESTING_LIMIT = 1000;

  ScriptParser();
  ~ScriptParser();
  ScriptParser(const ScriptParser&) = delete;
  ScriptParser& operator=(const ScriptParser&) = delete;

  // A whole source into one TOPLEVEL node, left as the last element of the
  // source Executor's tree stack.
  void parse_source(const ScriptValue& source);
  // One statement for evaluation; whether a statement was parsed.
  bool parse_eval(const ScriptValue& source);

  // The reader of the last parse (for statistics).
  TokenReader* reader() const { return reader_; }

  // --- token helpers (the "next token" is the one after the current) ------
  const ScriptValue& next_token();
  void advance();
  bool is_punct(uint32_t code) { return is_punct_token(next_token(), code); }
  bool eat_punct(uint32_t code);
  bool is_keyword(uint32_t id) { return is_keyword_token(next_token(), id); }
  bool eat_keyword(uint32_t id);
  ScriptParserState save_state() const;
  void restore_state(const ScriptParserState& state);

  bool parse_identifier();
  void require_identifier();
  void parse_member_name();
  void expect(uint32_t code);
  bool parse_label();
  void parse_secondary_key(int32_t adjustment);

  // --- expressions -----------------------------------------------------------
  bool parse_expression(int32_t level, int32_t adjustment);
  void require_expression(int32_t level = 0, int32_t adjustment = 0);
  void parse_list(bool extra);

  // --- statements ------------------------------------------------------------
  bool parse_statement();
  bool parse_statement_here();
  void require_statement();
  void parse_block();
  void end_statement();
  void parse_class_body(int32_t kind);

  // --- the tree stack ----------------------------------------------------------
  ScriptValue pop_tree();
  const ScriptValue& top_tree() const;

 private:
  friend class NestingGuard;

  void begin(const ScriptValue& source);
  void report(const char* key, std::initializer_list<ErrorArg> args = {}, int32_t line = 0);
  void report_stray_token();
  void expect_failed(const char* required);
  bool enter();
  void leave() { --depth_; }

  void push(const ScriptValue& value);
  void push_null() { push(null_value); }
  void push_int(int32_t value) { push(ScriptValue::from_int(value)); }
  void push_identifier(const char* name);
  void fold(int32_t tag, int32_t n);
  void fold_at(int32_t tag, int32_t n, int32_t line);
  void fold_list(int32_t n, int32_t line);
  void fold_untagged(int32_t n);
  void fold_untagged_at(int32_t n, int32_t line);
  void insert_below_top(int32_t n, const ScriptValue& value);
  int32_t line() const;
  int32_t next_token_line();
  void stamp_line(int32_t line);

  // expression_parser.cpp
  bool parse_primary();
  bool parse_keyword_primary(uint32_t id, const ScriptValue& token);
  bool parse_punct_primary(uint32_t code, const ScriptValue& token);
  bool operator_step(int32_t level, int32_t adjustment);
  bool binds(int32_t level, int32_t adjustment, int32_t precedence, const ScriptValue& op);
  void parse_call_arguments();
  void parse_pairs_to_paren(bool arguments);
  void parse_index();
  void parse_member_access(int32_t tag);
  void parse_paren();
  void parse_bracket();
  void parse_percent_literal();
  void parse_lambda(bool with_parameters);
  void parse_function_literal(int32_t kind);
  void parse_function_body();

  // statement_parser.cpp
  bool parse_keyword_statement(uint32_t id);
  bool parse_labelled();
  bool parse_expression_statement();
  void parse_condition();
  void parse_if();
  void parse_for();
  void parse_while();
  void parse_else_nobreak();
  void parse_try();
  void parse_assert();
  void parse_switch();
  void parse_block_iteration();
  void push_block_variables(const std::vector<ScriptValue>& names, int32_t line);
  bool parse_member(int32_t& count);
  void parse_member_fun(int32_t kind);
  void parse_member_class(int32_t kind);

  ScriptValue reader_value_;
  TokenReader* reader_ = nullptr;
  ScriptValue source_value_;
  Executor* source_ = nullptr;
  TreeNode* stack_ = nullptr;
  ScriptValue current_;
  ScriptValue current_name_;
  int32_t depth_ = 0;
  bool abandoned_ = false;
};

// Holds one level of nesting for the scope of a parse function.
class NestingGuard {
 public:
  explicit NestingGuard(ScriptParser& parser) : parser_(parser), entered_(parser.enter()) {}
  ~NestingGuard() {
    if (entered_) parser_.leave();
  }
  bool entered() const { return entered_; }

 private:
  ScriptParser& parser_;
  bool entered_;
};
