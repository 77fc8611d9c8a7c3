// ScriptParser: entry points, token helpers, tree building and the nesting
// limit.
#include "compiler/compile_errors.h"
#include "compiler/script_parser.h"
#include "compiler/token_reader.h"
#include "runtime/core/native_stack.h"
#include "runtime/text/identifiers.h"
#include "runtime/xpat/tree_node.h"

namespace {
const ScriptValue end_token = make_token(TOKEN_PUNCT, 0, PUNCT_END);

// How a found token is named in "XCE1002".
ScriptValue describe_token(const ScriptValue& token, const ScriptValue& name) {
  switch (token_kind(token)) {
    case TOKEN_INT:
    case TOKEN_FLOAT:
      return ScriptString::make("<number>");
    case TOKEN_IDENTIFIER:
      return name;
    case TOKEN_KEYWORD:
      return ScriptString::make("<keyword>");
    case TOKEN_PUNCT:
      break;
  }
  if (token_payload(token) == PUNCT_END) return ScriptString::make("<end of stream>");
  return ScriptString::make(punct_text(token_payload(token)));
}
}  // namespace

ScriptParser::ScriptParser() = default;
ScriptParser::~ScriptParser() = default;

void ScriptParser::begin(const ScriptValue& source) {
  source_value_ = source;
  source_ = Executor::from_value(source);
  reader_value_ = TokenReader::make(source);
  reader_ = TokenReader::from_value(reader_value_);
  stack_ = as_tree_node(source_->tree());
  current_.reset();
  current_name_.reset();
  depth_ = 0;
  abandoned_ = false;
}

// A token that starts no statement would otherwise end the parse quietly
// and lose the rest of the file: it is reported and stepped over.
void ScriptParser::parse_source(const ScriptValue& source) {
  begin(source);
  int32_t start = line();
  int32_t count = 0;
  for (;;) {
    while (parse_statement()) ++count;
    if (is_end_token(next_token())) break;
    report_stray_token();
  }
  fold_list(count, start);
  fold(TAG_TOPLEVEL, 1);
}

bool ScriptParser::parse_eval(const ScriptValue& source) {
  begin(source);
  bool parsed = parse_statement();
  if (!is_end_token(next_token())) report_stray_token();
  return parsed;
}

void ScriptParser::report_stray_token() {
  report(XCE_SYNTAX);
  advance();
}

void ScriptParser::report(const char* key, std::initializer_list<ErrorArg> args, int32_t at_line) {
  if (abandoned_) return;
  source_->add_error(key, args, at_line);
}

// Past the limit the rest of the source is given up: every later token reads
// as the end, so each open construct closes at once without further errors.
// A small native stack (a small `ulimit -s`, or a compile from deep inside
// recursion through natives) sets a lower limit of its own: the guard's.
bool ScriptParser::enter() {
  if (abandoned_) return false;
  if (depth_ >= NESTING_LIMIT || native_stack_exhausted()) {
    report(XCE_SYNTAX);
    abandoned_ = true;
    return false;
  }
  ++depth_;
  return true;
}

// --- tokens -------------------------------------------------------------------------

const ScriptValue& ScriptParser::next_token() { return abandoned_ ? end_token : reader_->peek_token(); }

void ScriptParser::advance() {
  if (abandoned_) {
    current_ = end_token;
    return;
  }
  current_ = reader_->read_token();
  if (token_kind(current_) == TOKEN_IDENTIFIER) current_name_ = reader_->read_name();
}

bool ScriptParser::eat_punct(uint32_t code) {
  if (!is_punct(code)) return false;
  advance();
  return true;
}

bool ScriptParser::eat_keyword(uint32_t id) {
  if (!is_keyword(id)) return false;
  advance();
  return true;
}

ScriptParserState ScriptParser::save_state() const { return {current_, reader_->read_index()}; }

void ScriptParser::restore_state(const ScriptParserState& state) {
  current_ = state.current;
  reader_->set_read_index(state.read_index);
}

bool ScriptParser::parse_identifier() {
  if (token_kind(next_token()) != TOKEN_IDENTIFIER || abandoned_) return false;
  advance();
  push(current_name_);
  return true;
}

void ScriptParser::require_identifier() {
  if (parse_identifier()) return;
  report(XCE_SYNTAX);
  push_null();
}

// Members may be named like keywords ('a.if').
void ScriptParser::parse_member_name() {
  if (parse_identifier()) return;
  const ScriptValue& t = next_token();
  if (token_kind(t) == TOKEN_KEYWORD && !abandoned_) {
    uint32_t id = token_payload(t);
    advance();
    push(predefined_identifier(id));
    return;
  }
  expect_failed("i");
  push_null();
}

void ScriptParser::expect(uint32_t code) {
  if (eat_punct(code)) {
    source_->drop_consumed_pages();
    return;
  }
  expect_failed(punct_text(code).c_str());
}

// The offending token is consumed, so parsing always moves on.
void ScriptParser::expect_failed(const char* required) {
  advance();
  report(XCE_EXPECTED, {{"required", ScriptString::make(required)}, {"char", describe_token(current_, current_name_)}});
}

bool ScriptParser::parse_label() {
  ScriptParserState saved = save_state();
  if (parse_identifier()) {
    if (eat_punct(':')) return true;
    stack_->pop();
  }
  restore_state(saved);
  return false;
}

void ScriptParser::parse_secondary_key(int32_t adjustment) {
  if (eat_punct('#'))
    require_expression(PREC_MEMBER, adjustment);
  else
    push_null();
}

void ScriptParser::require_expression(int32_t level, int32_t adjustment) {
  if (parse_expression(level, adjustment)) return;
  report(XCE_SYNTAX);
  push_null();
}

// `extra`: one value already pushed belongs at the front of the list (its
// "," has been consumed).
void ScriptParser::parse_list(bool extra) {
  int32_t start = line();
  int32_t count = extra ? 1 : 0;
  while (parse_expression(0, 0)) {
    ++count;
    if (!eat_punct(',')) break;
  }
  fold_list(count, start);
}

// --- the tree stack -----------------------------------------------------------------

int32_t ScriptParser::line() const { return source_->line(); }

int32_t ScriptParser::next_token_line() { return abandoned_ ? line() : reader_->peek_line(); }

// A construct is folded once its last token, and often the token after it,
// has been read, so the source's line then is where it ends or beyond. Its
// node is given the line where it began instead: backtraces and errors name
// the line a statement starts on.
void ScriptParser::stamp_line(int32_t line) {
  if (auto* node = const_cast<TreeNode*>(as_tree_node(top_tree()))) node->line = line;
}

void ScriptParser::push(const ScriptValue& value) { stack_->push(value); }

void ScriptParser::push_identifier(const char* name) { push(ScriptIdentifier(name)); }

void ScriptParser::fold(int32_t tag, int32_t n) { source_->splice_tree_int(tag, n); }

void ScriptParser::fold_at(int32_t tag, int32_t n, int32_t at_line) {
  source_->splice_tree(ScriptValue::from_int(tag), n, at_line);
}

void ScriptParser::fold_list(int32_t n, int32_t at_line) {
  source_->splice_tree(ScriptValue::from_int(TAG_LIST), n, at_line);
}

void ScriptParser::fold_untagged(int32_t n) { fold_untagged_at(n, line()); }

void ScriptParser::fold_untagged_at(int32_t n, int32_t at_line) { source_->splice_tree(null_value, n, at_line); }

void ScriptParser::insert_below_top(int32_t n, const ScriptValue& value) { stack_->insert_below_top(n, value); }

ScriptValue ScriptParser::pop_tree() { return stack_->pop(); }

const ScriptValue& ScriptParser::top_tree() const { return stack_->top(); }
