// Statements, blocks, the block-call rewrite and class literals.
#include "compiler/compile_errors.h"
#include "compiler/script_parser.h"
#include "compiler/token_reader.h"
#include "runtime/text/identifiers.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_executor.h"

namespace {
struct AssignOperator {
  uint32_t code;
  int32_t tag;
};

constexpr AssignOperator assign_operators[] = {
    {punct_code("+="), TAG_ADD_ASSIGN},     {punct_code("-="), TAG_SUB_ASSIGN},
    {punct_code("~="), TAG_CAT_ASSIGN},     {punct_code("*="), TAG_MUL_ASSIGN},
    {punct_code("/="), TAG_DIV_ASSIGN},     {punct_code("%="), TAG_MOD_ASSIGN},
    {punct_code("&="), TAG_BIT_AND_ASSIGN}, {punct_code("|="), TAG_BIT_OR_ASSIGN},
    {punct_code("^="), TAG_BIT_XOR_ASSIGN}, {punct_code("<<="), TAG_SHL_ASSIGN},
    {punct_code(">>="), TAG_SHR_ASSIGN},    {punct_code(">>>="), TAG_USHR_ASSIGN},
};

int32_t assign_tag(uint32_t code) {
  for (const AssignOperator& op : assign_operators)
    if (op.code == code) return op.tag;
  return -1;
}

// Function and class kinds of the defining keywords.
int32_t literal_kind(uint32_t id) {
  switch (id) {
    case ID_FUN:
      return KIND_FUN;
    case ID_METHOD:
      return KIND_METHOD;
    case ID_FIBER:
      return KIND_FIBER;
    case ID_CLASS:
      return KIND_CLASS;
    case ID_SINGLETON:
      return KIND_SINGLETON;
    default:
      return 0;
  }
}
}  // namespace

bool ScriptParser::parse_statement() {
  NestingGuard guard(*this);
  if (!guard.entered()) return false;
  int32_t start = next_token_line();
  if (!parse_statement_here()) return false;
  stamp_line(start);
  return true;
}

bool ScriptParser::parse_statement_here() {
  if (parse_labelled()) {
    end_statement();
    return true;
  }
  ScriptParserState saved = save_state();
  advance();
  if (is_punct_token(current_, ';')) {
    fold(TAG_NULL, 0);
    return true;
  }
  if (is_punct_token(current_, '{')) {
    parse_block();
    return true;
  }
  if (token_kind(current_) == TOKEN_KEYWORD && parse_keyword_statement(token_payload(current_))) return true;
  restore_state(saved);
  if (!parse_expression_statement()) return false;
  end_statement();
  return true;
}

// The keyword has been consumed; false when it starts no statement of its
// own (it may still start an expression statement).
bool ScriptParser::parse_keyword_statement(uint32_t id) {
  switch (id) {
    case ID_IF:
      parse_if();
      return true;
    case ID_FOR:
      push_null();
      parse_for();
      return true;
    case ID_WHILE:
      push_null();
      parse_while();
      return true;
    case ID_CONTINUE:
    case ID_BREAK:
      if (!parse_identifier()) push_null();
      fold(id == ID_BREAK ? TAG_BREAK : TAG_CONTINUE, 1);
      end_statement();
      return true;
    case ID_RETURN:
      parse_list(false);
      fold(TAG_RETURN, 1);
      end_statement();
      return true;
    case ID_THROW:
      require_expression();
      fold(TAG_THROW, 1);
      end_statement();
      return true;
    case ID_TRY:
      parse_try();
      return true;
    case ID_ASSERT:
      parse_assert();
      end_statement();
      return true;
    case ID_SWITCH:
      parse_switch();
      return true;
    default:
      return false;
  }
}

void ScriptParser::require_statement() {
  if (parse_statement()) return;
  report(XCE_SYNTAX);
  push_null();
}

// Entered after the "{", so the source is still on its line.
void ScriptParser::parse_block() {
  int32_t start = line();
  int32_t count = 0;
  while (parse_statement()) ++count;
  fold_list(count, start);
  fold_at(TAG_BLOCK, 1, start);
  expect('}');
}

// No ";" is needed after a closing brace or at the end of the source.
void ScriptParser::end_statement() {
  if (is_punct_token(current_, '}') || is_end_token(next_token())) return;
  expect(';');
}

// --- labelled statements and expression statements ----------------------------------

bool ScriptParser::parse_labelled() {
  ScriptParserState saved = save_state();
  int32_t start = next_token_line();
  if (!parse_label()) return false;
  if (eat_keyword(ID_FOR)) {
    parse_for();
    return true;
  }
  if (eat_keyword(ID_WHILE)) {
    parse_while();
    return true;
  }
  if (!parse_expression(0, 0)) {
    report(XCE_SYNTAX);
    pop_tree();
    restore_state(saved);
    return false;
  }
  if (is_punct_token(current_, '}') || !is_punct('{')) {
    ScriptValue value = pop_tree();
    fold_at(TAG_NAME, 1, start);
    push(value);
    fold(TAG_DEFINE, 2);
    return true;
  }
  advance();  // the "{"
  parse_block_iteration();
  return true;
}

bool ScriptParser::parse_expression_statement() {
  if (eat_punct(punct_code("++")) || eat_punct(punct_code("--"))) {
    int32_t tag = token_payload(current_) == punct_code("++") ? TAG_INC : TAG_DEC;
    require_expression();
    fold(tag, 1);
    return true;
  }
  const ScriptValue& first = next_token();
  if (token_kind(first) == TOKEN_KEYWORD) {
    if (int32_t kind = literal_kind(token_payload(first))) {
      advance();
      require_expression(PREC_POSTFIX, 0);
      if (kind == KIND_CLASS || kind == KIND_SINGLETON)
        parse_class_body(kind);
      else
        parse_function_literal(kind);
      fold(TAG_DEFINE, 2);
      return true;
    }
  }
  if (!parse_expression(0, 0)) return false;
  if (is_punct_token(current_, '}')) return true;
  const ScriptValue& next = next_token();
  if (token_kind(next) != TOKEN_PUNCT) return true;
  uint32_t code = token_payload(next);
  switch (code) {
    case ',':
      advance();
      parse_list(true);
      if (eat_punct('=')) {
        parse_list(false);
        fold(TAG_MULTI_ASSIGN, 2);
      } else if (eat_punct(':')) {
        parse_list(false);
        fold(TAG_MULTI_DEFINE, 2);
      } else {
        report(XCE_SYNTAX);
      }
      return true;
    case ':':
    case '=':
      advance();
      require_expression();
      fold(code == ':' ? TAG_DEFINE : TAG_ASSIGN, 2);
      return true;
    case '{':
      advance();
      insert_below_top(1, null_value);
      parse_block_iteration();
      return true;
    case punct_code("++"):
    case punct_code("--"):
      advance();
      fold(code == punct_code("++") ? TAG_INC : TAG_DEC, 1);
      return true;
    default:
      break;
  }
  if (int32_t tag = assign_tag(code); tag >= 0) {
    advance();
    require_expression();
    fold(tag, 2);
  }
  return true;
}

// --- control statements -----------------------------------------------------------------

// An 'x: e' condition defines x for the statement.
void ScriptParser::parse_condition() {
  if (parse_label()) {
    fold(TAG_NAME, 1);
    require_expression();
    fold(TAG_DEFINE, 2);
    return;
  }
  require_expression();
}

void ScriptParser::parse_if() {
  expect('(');
  parse_condition();
  expect(')');
  require_statement();
  if (eat_keyword(ID_ELSE))
    require_statement();
  else
    push_null();
  fold(TAG_IF, 3);
}

// The label (or null) is on the stack.
void ScriptParser::parse_for() {
  expect('(');
  if (!parse_expression_statement()) push_null();
  expect(';');
  if (!parse_expression(0, 0)) push_null();
  expect(';');
  if (!parse_expression_statement()) push_null();
  expect(')');
  require_statement();
  parse_else_nobreak();
  fold(TAG_LOOP, 7);
}

// The label (or null) is on the stack.
void ScriptParser::parse_while() {
  push_null();
  expect('(');
  require_expression();
  expect(')');
  push_null();
  require_statement();
  parse_else_nobreak();
  fold(TAG_LOOP, 7);
}

// Pushes the else and nobreak statements (or nulls); 'else S nobreak T'
// gives both.
void ScriptParser::parse_else_nobreak() {
  if (eat_keyword(ID_ELSE)) {
    require_statement();
    if (eat_keyword(ID_NOBREAK))
      require_statement();
    else
      push_null();
    return;
  }
  push_null();
  if (eat_keyword(ID_NOBREAK))
    require_statement();
  else
    push_null();
}

void ScriptParser::parse_try() {
  require_statement();
  if (eat_keyword(ID_CATCH)) {
    expect('(');
    require_identifier();
    expect(')');
    require_statement();
  } else {
    push_null();
    push_null();
  }
  if (eat_keyword(ID_FINALLY))
    require_statement();
  else
    push_null();
  fold(TAG_TRY, 4);
}

// The asserted expression keeps its source text for the failure message: the
// characters from after the keyword to the end of the token looked at after
// the expression.
void ScriptParser::parse_assert() {
  source_->begin_record();
  if (!parse_expression(0, 0)) {
    source_->end_record();
    push_null();
    push_null();
    push_null();
  } else {
    push_int(0);
    push(source_->end_record());
    fold(TAG_STRING, 2);
    if (eat_punct(','))
      require_expression();
    else
      push_null();
  }
  fold(TAG_ASSERT, 3);
}

void ScriptParser::parse_switch() {
  expect('(');
  parse_condition();
  expect(')');
  expect('{');
  ScriptValue default_statement;
  int32_t count = 0;
  for (;;) {
    if (eat_keyword(ID_CASE)) {
      expect('(');
      parse_list(false);
      expect(')');
      require_statement();
      fold_list(2, line());
      ++count;
    } else if (eat_keyword(ID_DEFAULT)) {
      require_statement();
      default_statement = pop_tree();  // a later default replaces an earlier one
    } else {
      break;
    }
  }
  expect('}');
  fold_list(count, 0);
  push(default_statement);
  fold(TAG_SWITCH, 3);
}

// --- the block call ---------------------------------------------------------------------

// An untagged list of NAME nodes: "iterator" and then the block's variables.
void ScriptParser::push_block_variables(const std::vector<ScriptValue>& names, int32_t at_line) {
  for (const ScriptValue& name : names) {
    push(name);
    fold_at(TAG_NAME, 1, at_line);
  }
  fold_untagged_at(static_cast<int32_t>(names.size()), at_line);
}

// 'label: e { |a, b| body }' after its "{", with the label (or null) and e on
// the stack, becomes
//   { iterator, a, b := e.block_first;
//     try { label: for (; iterator; iterator, a, b = iterator.block_next) body else-part }
//     catch (e) { if (!iterator.?block_catch(e)) throw e }
//     finally { iterator.?block_break } }
void ScriptParser::parse_block_iteration() {
  ScriptValue iterable = pop_tree();
  ScriptValue label = pop_tree();
  // The rewrite's own nodes stand where the iterated expression does, so
  // that its steps (block_first, block_next, the rethrow) report that line.
  const TreeNode* iterable_node = as_tree_node(iterable);
  int32_t at = iterable_node ? iterable_node->line : line();
  ScriptValue iterator_name = ScriptIdentifier("iterator");
  ScriptValue error_name = ScriptIdentifier("e");
  std::vector<ScriptValue> names{iterator_name};
  if (eat_punct('|')) {
    while (parse_identifier()) {
      names.push_back(pop_tree());
      if (!eat_punct(',')) break;
    }
    // Anything but a name ends the list; it must not spin on the token.
    if (!eat_punct('|')) report(XCE_SYNTAX);
  }
  if (names.size() == 1) names.push_back(ScriptIdentifier("it"));
  auto push_name_node = [&](const ScriptValue& name) {
    push(name);
    fold_at(TAG_NAME, 1, at);
  };
  auto push_send = [&](int32_t tag, const ScriptValue& object_name, const char* member) {
    push_name_node(object_name);
    push(ScriptIdentifier(member));
    push_null();
    fold_at(tag, 3, at);
  };

  // iterator, a, b := e.block_first
  push_block_variables(names, at);
  push(iterable);
  push(predefined_identifier(ID_BLOCK_FIRST));
  push_null();
  fold_at(TAG_SEND, 3, at);
  fold_untagged_at(1, at);
  fold_at(TAG_MULTI_DEFINE, 2, at);

  // label: for (; iterator; iterator, a, b = iterator.block_next) body
  push(label);
  push_null();
  push_name_node(iterator_name);
  push_block_variables(names, at);
  push_send(TAG_SEND, iterator_name, "block_next");
  fold_untagged_at(1, at);
  fold_at(TAG_MULTI_ASSIGN, 2, at);
  parse_block();
  parse_else_nobreak();
  fold_at(TAG_LOOP, 7, at);

  // catch (e) { if (!iterator.?block_catch(e)) throw e }
  push(error_name);
  push_send(TAG_SEND_Q, iterator_name, "block_catch");
  push_null();
  push_name_node(error_name);
  fold_untagged_at(2, at);
  fold_untagged_at(1, at);
  push_null();
  fold_at(TAG_CALL, 3, at);
  fold_at(TAG_NOT, 1, at);
  push_name_node(error_name);
  fold_at(TAG_THROW, 1, at);
  push_null();
  fold_at(TAG_IF, 3, at);

  // finally { iterator.?block_break }
  push_send(TAG_SEND_Q, iterator_name, "block_break");
  fold_at(TAG_TRY, 4, at);
  fold_untagged_at(2, at);
  fold_at(TAG_BLOCK, 1, at);
}

// --- class literals ------------------------------------------------------------------------

// After "class" or "singleton": kind, bases, members.
void ScriptParser::parse_class_body(int32_t kind) {
  NestingGuard guard(*this);
  if (!guard.entered()) {
    push_null();
    return;
  }
  push_int(kind);
  if (eat_punct('(')) {
    parse_list(false);
    expect(')');
  } else {
    push_null();
  }
  int32_t start = line();
  expect('{');
  int32_t count = 0;
  while (parse_member(count)) {
  }
  fold_list(count, start);
  fold(TAG_CLASS, 3);
  expect('}');
}

// One member with its accessibility sign; false when no member follows.
// A missing sign stays null rather than public: a member without one is
// public all the same, but an instance variable without one gets no
// accessors. `count` counts the members pushed.
bool ScriptParser::parse_member(int32_t& count) {
  if (eat_punct('#') || eat_keyword(ID_PROTECTED))
    push_int(1);
  else if (eat_punct('-') || eat_keyword(ID_PRIVATE))
    push_int(2);
  else if (eat_punct('+') || eat_keyword(ID_PUBLIC))
    push_int(0);
  else
    push_null();
  const ScriptValue& next = next_token();
  if (token_kind(next) == TOKEN_KEYWORD) {
    uint32_t id = token_payload(next);
    int32_t kind = literal_kind(id);
    if (kind) {
      advance();
      if (kind == KIND_CLASS || kind == KIND_SINGLETON)
        parse_member_class(kind);
      else
        parse_member_fun(kind);
      ++count;
      return true;
    }
  }
  if (parse_identifier()) {
    parse_secondary_key(0);
    if (eat_punct(':'))
      require_expression();
    else
      parse_function_literal(KIND_METHOD);
    fold(TAG_MEMBER_DEFINE, 4);
    end_statement();
    ++count;
    return true;
  }
  if (eat_punct('_')) {
    if (!parse_identifier()) {
      pop_tree();
      report(XCE_SYNTAX);
      return true;
    }
    if (eat_punct(':'))
      require_expression();
    else
      push_null();
    fold(TAG_IVAR_DECL, 3);
    end_statement();
    ++count;
    return true;
  }
  pop_tree();
  return false;
}

void ScriptParser::parse_member_fun(int32_t kind) {
  require_identifier();
  parse_secondary_key(0);
  parse_function_literal(kind);
  fold(TAG_MEMBER_DEFINE, 4);
  end_statement();
}

void ScriptParser::parse_member_class(int32_t kind) {
  require_identifier();
  parse_secondary_key(0);
  parse_class_body(kind);
  fold(TAG_MEMBER_DEFINE, 4);
  end_statement();
}
