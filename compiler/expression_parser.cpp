// Expressions: primaries, operators with their precedence and the spacing
// rule, calls, member access, literals of every kind.
#include "compiler/compile_errors.h"
#include "compiler/script_parser.h"
#include "compiler/token_reader.h"
#include "runtime/text/identifiers.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_executor.h"

namespace {
struct BinaryOperator {
  uint32_t code;
  int32_t precedence;
  int32_t tag;
};

constexpr BinaryOperator binary_operators[] = {
    {punct_code("||"), PREC_OR_OR, TAG_OR_OR},     {punct_code("&&"), PREC_AND_AND, TAG_AND_AND},
    {punct_code("|"), PREC_BIT_OR, TAG_BIT_OR},    {punct_code("^"), PREC_BIT_XOR, TAG_BIT_XOR},
    {punct_code("&"), PREC_BIT_AND, TAG_BIT_AND},  {punct_code("=="), PREC_COMPARE, TAG_EQ},
    {punct_code("!="), PREC_COMPARE, TAG_NE},      {punct_code("<"), PREC_COMPARE, TAG_LT},
    {punct_code("<="), PREC_COMPARE, TAG_LE},      {punct_code(">"), PREC_COMPARE, TAG_GT},
    {punct_code(">="), PREC_COMPARE, TAG_GE},      {punct_code("==="), PREC_COMPARE, TAG_RAW_EQ},
    {punct_code("!=="), PREC_COMPARE, TAG_RAW_NE}, {punct_code("!in"), PREC_COMPARE, TAG_NOT_IN},
    {punct_code("!is"), PREC_COMPARE, TAG_NOT_IS}, {punct_code("<<"), PREC_SHIFT, TAG_SHL},
    {punct_code(">>"), PREC_SHIFT, TAG_SHR},       {punct_code(">>>"), PREC_SHIFT, TAG_USHR},
    {punct_code("+"), PREC_ADD, TAG_ADD},          {punct_code("-"), PREC_ADD, TAG_SUB},
    {punct_code("~"), PREC_ADD, TAG_CAT},          {punct_code("*"), PREC_MUL, TAG_MUL},
    {punct_code("/"), PREC_MUL, TAG_DIV},          {punct_code("%"), PREC_MUL, TAG_MOD},
};

const BinaryOperator* find_binary(uint32_t code) {
  for (const BinaryOperator& op : binary_operators)
    if (op.code == code) return &op;
  return nullptr;
}

// Range kinds follow the Range class: 0 "..", 1 "..<", 2 "<..", 3 "<..<".
int32_t range_kind(uint32_t code) {
  if (code == punct_code("..")) return 0;
  if (code == punct_code("..<")) return 1;
  if (code == punct_code("<..")) return 2;
  if (code == punct_code("<..<")) return 3;
  return -1;
}

int32_t member_tag(uint32_t code) {
  if (code == '.') return TAG_SEND;
  if (code == punct_code(".?")) return TAG_SEND_Q;
  if (code == punct_code("::")) return TAG_MEMBER;
  if (code == punct_code("::?")) return TAG_MEMBER_Q;
  return -1;
}

int32_t prefix_tag(uint32_t code) {
  switch (code) {
    case '!':
      return TAG_NOT;
    case '+':
      return TAG_PLUS;
    case '-':
      return TAG_MINUS;
    case '~':
      return TAG_COMPLEMENT;
    default:
      return -1;
  }
}

// The closing delimiter of a "%" literal, or 0 when the opening one is not
// allowed.
int percent_close(int open) {
  switch (open) {
    case '(':
      return ')';
    case '<':
      return '>';
    case '[':
      return ']';
    case '{':
      return '}';
    case '!':
    case '"':
    case '#':
    case '$':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '=':
    case '?':
    case '^':
    case '|':
    case '~':
    case '@':
    case '`':
      return open;
    default:
      return 0;
  }
}

int32_t spaced(bool blank) { return blank ? SPACING_ADJUSTMENT : 0; }

// What a token does after an operand: how it parses what follows, at which
// precedence, and the tag it folds (the range kind for ranges, the member
// tag for member access). Every operator goes through the same spacing
// check before its form runs.
struct OperatorRule {
  enum Form { NONE, BINARY, RANGE, CATCH, CONDITION, CALL, INDEX, MEMBER };
  Form form = NONE;
  int32_t precedence = 0;
  int32_t tag = 0;
};

OperatorRule operator_rule(const ScriptValue& op) {
  uint32_t code = token_payload(op);
  if (token_kind(op) == TOKEN_KEYWORD) {
    if (code == ID_IS) return {OperatorRule::BINARY, PREC_COMPARE, TAG_IS};
    if (code == ID_IN) return {OperatorRule::BINARY, PREC_COMPARE, TAG_IN};
    if (code == ID_CATCH) return {OperatorRule::CATCH, PREC_CATCH, TAG_CATCH_VALUE};
    return {};
  }
  if (token_kind(op) != TOKEN_PUNCT) return {};
  if (const BinaryOperator* binary = find_binary(code)) return {OperatorRule::BINARY, binary->precedence, binary->tag};
  if (code == '?') return {OperatorRule::CONDITION, PREC_COND, TAG_COND};
  if (code == '(') return {OperatorRule::CALL, PREC_POSTFIX, TAG_CALL};
  if (code == '[') return {OperatorRule::INDEX, PREC_POSTFIX, TAG_AT};
  if (int32_t kind = range_kind(code); kind >= 0) return {OperatorRule::RANGE, PREC_POSTFIX, kind};
  if (int32_t tag = member_tag(code); tag >= 0) return {OperatorRule::MEMBER, PREC_MEMBER, tag};
  return {};
}
}  // namespace

bool ScriptParser::parse_expression(int32_t level, int32_t adjustment) {
  NestingGuard guard(*this);
  if (!guard.entered()) return false;
  int32_t start = next_token_line();
  if (!parse_primary()) return false;
  stamp_line(start);
  while (operator_step(level, adjustment)) stamp_line(start);
  return true;
}

// The spacing rule: blanks around an operator should tell the same story as
// its precedence. 'a+b * c' binds as a + (b * c) but reads the other way.
bool ScriptParser::binds(int32_t level, int32_t adjustment, int32_t precedence, const ScriptValue& op) {
  bool by_precedence = level < precedence;
  bool by_spacing = level - adjustment < precedence - spaced(token_blank_before(op));
  if (by_precedence != by_spacing) report(XCE_SPACING);
  return by_precedence;
}

bool ScriptParser::operator_step(int32_t level, int32_t adjustment) {
  // After a closing brace only a member send continues the expression, so
  // that 'fun() { } (x)' on two lines stays two things.
  if (is_punct_token(current_, '}') && !is_punct('.') && !is_punct(punct_code(".?"))) return false;
  ScriptParserState saved = save_state();
  advance();
  ScriptValue op = current_;
  OperatorRule rule = operator_rule(op);
  if (rule.form == OperatorRule::NONE || !binds(level, adjustment, rule.precedence, op)) {
    restore_state(saved);
    return false;
  }
  int32_t right_adjustment = spaced(token_blank_after(op));
  switch (rule.form) {
    case OperatorRule::RANGE:
      insert_below_top(1, ScriptValue::from_int(rule.tag));
      require_expression(rule.precedence, right_adjustment);
      fold(TAG_RANGE, 3);
      break;
    case OperatorRule::BINARY:
      require_expression(rule.precedence, right_adjustment);
      fold(rule.tag, 2);
      break;
    case OperatorRule::CATCH:
      expect('(');
      require_identifier();
      expect(')');
      // The fallback is catch's right side; the blank that sets it apart
      // is the one after the closing parenthesis.
      require_expression(PREC_CATCH, spaced(token_blank_after(current_)));
      fold(TAG_CATCH_VALUE, 3);
      break;
    case OperatorRule::CONDITION:
      require_expression();
      expect(':');
      require_expression();
      fold(TAG_COND, 3);
      break;
    case OperatorRule::CALL:
      parse_call_arguments();
      break;
    case OperatorRule::INDEX:
      parse_index();
      break;
    case OperatorRule::MEMBER:
      parse_member_access(rule.tag);
      break;
    case OperatorRule::NONE:
      break;
  }
  return true;
}

// After "(": (name or null, value) pairs, then an optional spread.
void ScriptParser::parse_call_arguments() {
  parse_pairs_to_paren(true);
  fold(TAG_CALL, 3);
}

// Arguments and parameters are written alike: "name: value" pairs up to an
// optional "..." rest, then ")". Alone, an argument is the value of its pair
// and a parameter the name; the other half is null. An argument's rest is
// an expression, a parameter's a name.
void ScriptParser::parse_pairs_to_paren(bool arguments) {
  int32_t start = line();
  int32_t count = 0;
  while (!is_punct(punct_code("..."))) {
    if (!parse_expression(0, 0)) break;
    if (eat_punct(':'))
      require_expression();
    else if (arguments)
      insert_below_top(1, null_value);
    else
      push_null();
    fold_list(2, line());
    ++count;
    if (!eat_punct(',')) break;
  }
  fold_list(count, start);
  if (!eat_punct(punct_code("...")))
    push_null();
  else if (arguments)
    require_expression();
  else
    require_identifier();
  eat_punct(',');
  expect(')');
}

// After "[": 'x[]' and 'x[:]' convert, anything else indexes.
void ScriptParser::parse_index() {
  if (eat_punct(':')) {
    expect(']');
    push(predefined_identifier(ID_OP_TO_MAP));
    push_null();
    fold(TAG_SEND, 3);
  } else if (eat_punct(']')) {
    push(predefined_identifier(ID_OP_TO_ARRAY));
    push_null();
    fold(TAG_SEND, 3);
  } else {
    require_expression();
    expect(']');
    fold(TAG_AT, 2);
  }
}

// After ".", ".?", "::" or "::?": a name or a computed name in parentheses,
// then an optional "#" secondary key.
void ScriptParser::parse_member_access(int32_t tag) {
  if (eat_punct('(')) {
    require_expression();
    expect(')');
  } else {
    parse_member_name();
  }
  const ScriptValue& after = next_token();
  parse_secondary_key(spaced(token_blank_before(after) || token_blank_after(after)));
  fold(tag, 3);
}

// --- primaries ----------------------------------------------------------------------

bool ScriptParser::parse_primary() {
  ScriptParserState saved = save_state();
  advance();
  ScriptValue token = current_;
  bool parsed = false;
  switch (token_kind(token)) {
    case TOKEN_INT:
      push(ScriptValue::from_int(token_int(token)));
      fold(TAG_NUMBER, 1);
      return true;
    case TOKEN_FLOAT:
      push(ScriptValue::from_float(token_float(token)));
      fold(TAG_NUMBER, 1);
      return true;
    case TOKEN_IDENTIFIER:
      push(current_name_);
      fold(TAG_NAME, 1);
      return true;
    case TOKEN_KEYWORD:
      parsed = parse_keyword_primary(token_payload(token), token);
      break;
    case TOKEN_PUNCT:
      parsed = parse_punct_primary(token_payload(token), token);
      break;
  }
  if (!parsed) restore_state(saved);
  return parsed;
}

bool ScriptParser::parse_keyword_primary(uint32_t id, const ScriptValue& token) {
  switch (id) {
    case ID_NULL:
      fold(TAG_NULL, 0);
      return true;
    case ID_UNDEFINED:
      fold(TAG_UNDEFINED, 0);
      return true;
    case ID_TRUE:
      fold(TAG_TRUE, 0);
      return true;
    case ID_FALSE:
      fold(TAG_FALSE, 0);
      return true;
    case ID_CALLEE:
      fold(TAG_CALLEE, 0);
      return true;
    case ID_THIS:
      fold(TAG_THIS, 0);
      return true;
    case ID_FUN:
      parse_function_literal(KIND_FUN);
      return true;
    case ID_METHOD:
      parse_function_literal(KIND_METHOD);
      return true;
    case ID_FIBER:
      parse_function_literal(KIND_FIBER);
      return true;
    case ID_DOFUN:
      parse_function_literal(KIND_FUN);
      push_null();
      push_null();
      fold(TAG_CALL, 3);
      return true;
    case ID_CLASS:
      parse_class_body(KIND_CLASS);
      return true;
    case ID_SINGLETON:
      parse_class_body(KIND_SINGLETON);
      return true;
    case ID_YIELD:
      parse_list(false);
      fold(TAG_YIELD, 1);
      return true;
    case ID_ONCE:
      require_expression(token_blank_after(token) ? PREC_ONCE_SPACED : PREC_ONCE, 0);
      fold(TAG_ONCE, 1);
      return true;
    default:
      return false;
  }
}

bool ScriptParser::parse_punct_primary(uint32_t code, const ScriptValue& token) {
  if (int32_t tag = prefix_tag(code); tag >= 0) {
    require_expression(PREC_PREFIX, spaced(token_blank_after(token)));
    fold(tag, 1);
    return true;
  }
  switch (code) {
    case '"':
      push_int(0);
      push(reader_->read_quoted('"', '"'));
      fold(TAG_STRING, 2);
      return true;
    case '%':
      parse_percent_literal();
      return true;
    case '(':
      parse_paren();
      return true;
    case '[':
      parse_bracket();
      return true;
    case '_':
      require_identifier();
      fold(TAG_IVAR, 1);
      return true;
    case '|':
      parse_lambda(true);
      return true;
    case punct_code("||"):
      parse_lambda(false);
      return true;
    default:
      return false;
  }
}

// The delimiter characters come straight from the source text, not as
// tokens: the reader has made no token past the "%".
void ScriptParser::parse_percent_literal() {
  int kind = 0;
  int open = source_->read_char();
  if (open == 't' || open == 'f') {
    kind = open == 't' ? 1 : 2;
    open = source_->read_char();
  }
  int close = percent_close(open);
  if (!close) {
    report(XCE_BAD_PERCENT);
    close = open;
  }
  push_int(kind);
  push(reader_->read_quoted(open, close));
  fold(TAG_STRING, 2);
}

// After "(": "()", a parenthesised comma list, or one expression (a member
// send keeps a mark that it was parenthesised).
void ScriptParser::parse_paren() {
  if (eat_punct(')')) {
    fold(TAG_UNDEFINED, 0);
    return;
  }
  require_expression();
  if (eat_punct(',')) {
    parse_list(true);
    fold(TAG_VALUES, 1);
  } else if (TreeNode* node = as_tree_node(top_tree()); node && node->int_tag() == TAG_SEND) {
    fold(TAG_PAREN, 1);
  }
  expect(')');
}

// After "[": an array or a map literal.
void ScriptParser::parse_bracket() {
  int32_t start = line();
  if (eat_punct(']')) {
    fold(TAG_ARRAY, 0);
    return;
  }
  if (eat_punct(':')) {
    expect(']');
    fold(TAG_MAP, 0);
    return;
  }
  require_expression();
  bool is_map = eat_punct(':');
  int32_t count = 1;
  if (is_map) {
    require_expression();
    fold_list(2, line());
    while (eat_punct(',') && parse_expression(0, 0)) {
      expect(':');
      require_expression();
      fold_list(2, line());
      ++count;
    }
  } else {
    while (eat_punct(',') && parse_expression(0, 0)) ++count;
  }
  expect(']');
  fold_list(count, start);
  fold(is_map ? TAG_MAP : TAG_ARRAY, 1);
}

// After "|" (with parameters) or "||" (without).
void ScriptParser::parse_lambda(bool with_parameters) {
  push_int(KIND_LAMBDA);
  if (with_parameters) {
    int32_t start = line();
    int32_t count = 0;
    while (parse_identifier()) {
      fold(TAG_NAME, 1);
      push_null();
      fold_list(2, line());
      ++count;
      if (!eat_punct(',')) break;
    }
    fold_list(count, start);
    expect('|');
  } else {
    push_null();
  }
  push_null();
  parse_function_body();
  fold(TAG_FUN, 4);
}

// After the keyword: kind, (parameter, default) pairs, rest name, body.
void ScriptParser::parse_function_literal(int32_t kind) {
  push_int(kind);
  if (eat_punct('(')) {
    parse_pairs_to_paren(false);
  } else {
    push_null();
    push_null();
  }
  parse_function_body();
  fold(TAG_FUN, 4);
}

// A block, or a list of expressions whose values are returned.
void ScriptParser::parse_function_body() {
  if (eat_punct('{')) {
    parse_block();
    return;
  }
  parse_list(false);
  fold(TAG_RETURN, 1);
}
