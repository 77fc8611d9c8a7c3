// TokenReader: blanks, comments, punctuators, identifiers and quoted texts.
// Numbers are in token_numbers.cpp.
#include "compiler/token_reader.h"

#include "compiler/compile_errors.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"

namespace {
// Only tab, LF, CR and space count as blanks; any other control character reaches read_punctuator
// as a one-character punctuator.
bool is_blank(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_ascii_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
}  // namespace

ScriptValue TokenReader::make(const ScriptValue& source) { return create<TokenReader>(source); }

// Null when the value's executor is not a TokenReader, since dynamic_cast on a pointer yields
// null.
TokenReader* TokenReader::from_value(const ScriptValue& value) {
  return dynamic_cast<TokenReader*>(Executor::from_value(value));
}

TokenReader::TokenReader(const ScriptValue& source)
    : Executor(empty_string), source_value_(source), source_(Executor::from_value(source)) {
  // Keywords whose predefined identifier is a small string are cached with their ids, so
  // keyword_id can match them by raw bits; the other keywords are matched through their identifier
  // number.
  for (uint32_t id = ID_IF; id < ID_KEYWORD_END; ++id) {
    ScriptValue name = predefined_identifier(id);
    if (name.type() != TYPE_SMALL_STRING) continue;
    short_keywords_[short_keyword_count_] = name;
    short_keyword_ids_[short_keyword_count_++] = id;
  }
}

// The ring's slots and the source value are all visited, so tokens and names still waiting to be
// read are reported to the collector with the same delta.
void TokenReader::visit_children(int delta) {
  Executor::visit_children(delta);
  for (const ScriptValue& v : ring_) gc_visit_value(delta, v);
  gc_visit_value(delta, source_value_);
}

// Ring slots and the source are reset before the base class releases its own members.
void TokenReader::release_members() {
  for (ScriptValue& v : ring_) v.reset();
  source_value_.reset();
  Executor::release_members();
}

// --- the ring ------------------------------------------------------------------

const ScriptValue& TokenReader::peek_token() {
  while (write_index_ <= read_index_) next_token();
  // One next_token call can write two slots (an identifier token and its name), so write_index_
  // may run ahead. Both indices only grow and are reduced modulo RING_SIZE, so a slot is
  // overwritten RING_SIZE writes later.
  return ring_[read_index_ % RING_SIZE];
}

// The token is copied before the index moves on, because its slot can be overwritten by later
// reads.
ScriptValue TokenReader::read_token() {
  ScriptValue token = peek_token();
  ++read_index_;
  return token;
}

// The line stored with a slot is token_line_ at push time: the line where the token's first
// character stands, after any blanks and comments before it.
int32_t TokenReader::peek_line() {
  peek_token();
  return ring_lines_[read_index_ % RING_SIZE];
}

// Reads the name slot that push_name writes right after an identifier token. It returns null
// instead of reading more source when nothing has been written beyond the read index.
ScriptValue TokenReader::read_name() {
  if (read_index_ >= write_index_) return null_value;
  return ring_[read_index_++ % RING_SIZE];
}

void TokenReader::push_slot(const ScriptValue& value) {
  ring_lines_[write_index_ % RING_SIZE] = token_line_;
  ring_[write_index_++ % RING_SIZE] = value;
}

// BLANK_AFTER looks only at the next character, so a token followed directly by a comment has no
// blank after it. tokens_made_ counts tokens but not name slots.
void TokenReader::push_token(TokenKind kind, uint32_t payload) {
  uint32_t flags = blank_before_ ? TOKEN_BLANK_BEFORE : 0;
  if (is_blank(source_->peek_char(0))) flags |= TOKEN_BLANK_AFTER;
  push_slot(make_token(kind, flags, payload));
  ++tokens_made_;
}

// For example, foo takes two slots: an identifier token with payload 0, then the name value
// itself.
void TokenReader::push_name(const ScriptValue& name) {
  push_token(TOKEN_IDENTIFIER, 0);
  push_slot(name);
}

void TokenReader::error(const char* key, std::initializer_list<ErrorArg> args) { source_->add_error(key, args); }

// --- characters ------------------------------------------------------------------

bool TokenReader::follow(int c) { return source_->eat_char(c); }

// A character whose string data is longer than one byte is taken as an identifier character, so
// every non-ASCII character can be part of a name.
bool TokenReader::is_multibyte_at(int32_t n) {
  const ScriptValue& v = source_->peek(n);
  return v.is_string() && string_data_size(v) > 1;
}

bool TokenReader::is_identifier_char_at(int32_t n) {
  int c = source_->peek_char(n);
  return is_ascii_letter(c) || is_digit(c) || c == '_' || is_multibyte_at(n);
}

// Skips the rest of the line and its line end (CR with an optional LF, or LF).
void TokenReader::skip_line() {
  // At the end of the source it returns without consuming anything.
  for (;;) {
    if (source_->at_eos()) return;
    int c = source_->read_char();
    if (c == '\n') return;
    if (c == '\r') {
      source_->eat_char('\n');
      return;
    }
  }
}

// After "/*"; comments do not nest.
void TokenReader::skip_block_comment() {
  for (;;) {
    if (source_->at_eos()) {
      error(XCE_COMMENT_NOT_CLOSED);
      return;
    }
    if (source_->read_char() == '*' && follow('/')) return;
  }
}

// --- tokens -----------------------------------------------------------------------

void TokenReader::next_token() {
  blank_before_ = 0;
  for (;;) {
    token_line_ = source_->line();
    int c = source_->peek_char(0);
    if (is_blank(c)) {
      source_->read();
      blank_before_ = 1;
      continue;
    }
    // peek_char consumes nothing here, so every later call pushes another end token.
    if (c == 0) {
      push_token(TOKEN_PUNCT, PUNCT_END);
      return;
    }
    if (c == '/' && (source_->peek_char(1) == '/' || source_->peek_char(1) == '*')) {
      bool line_comment = source_->peek_char(1) == '/';
      source_->skip(2);
      if (line_comment)
        skip_line();
      else
        skip_block_comment();
      blank_before_ = 1;
      continue;
    }
    // A "#!" line is skipped wherever it appears, not only on the first line.
    if (c == '#' && source_->peek_char(1) == '!') {
      skip_line();
      blank_before_ = 1;
      continue;
    }
    // Open and close are both the quote, so depth never rises above 1. For example, 'a b' becomes
    // one identifier named "a b".
    if (c == '\'') {
      source_->read();
      push_name(identifier_from_string(read_quoted('\'', '\'')));
      return;
    }
    // ".5" starts a number, but a "." with no digit after it is a punctuator.
    if (is_digit(c) || (c == '.' && is_digit(source_->peek_char(1)))) {
      read_number();
      return;
    }
    if (is_ascii_letter(c) || is_multibyte_at(0)) {
      read_identifier();
      return;
    }
    source_->read();
    read_punctuator(c);
    return;
  }
}

// 0 means not a keyword. A small string must match a cached keyword in both bits and tag.
uint32_t TokenReader::keyword_id(const ScriptValue& name) const {
  if (name.type() == TYPE_SMALL_STRING) {
    for (int32_t i = 0; i < short_keyword_count_; ++i)
      if (ScriptValue::raw_equal(name, short_keywords_[i]) && name.tag == short_keywords_[i].tag)
        return short_keyword_ids_[i];
    return 0;
  }
  uint32_t n = identifier_number(name);
  return n >= ID_IF && n < ID_KEYWORD_END ? n : 0;
}

void TokenReader::read_identifier() {
  literal_.clear();
  while (is_identifier_char_at(0)) literal_.append(string_view_of(source_->read()));
  ScriptValue name = ScriptIdentifier(literal_.data(), static_cast<uint32_t>(literal_.size()));
  if (uint32_t id = keyword_id(name)) {
    push_token(TOKEN_KEYWORD, id);
    return;
  }
  push_name(name);
}

// `c` has been consumed; the longest punctuator that starts with it is taken.
void TokenReader::read_punctuator(int c) {
  // Bytes are packed as in punct_code. For example, "<<=" grows from 0x3C to 0x3C3C and then to
  // 0x3D3C3C; length is the index of the next free byte.
  uint32_t code = static_cast<uint32_t>(c);
  int length = 1;
  auto add = [&](int next) { code |= static_cast<uint32_t>(next) << (8 * length++); };
  auto take = [&](int next) {
    if (!follow(next)) return false;
    add(next);
    return true;
  };
  switch (c) {
    // This gives "<", "<<", "<<=", "<=", "<.." and "<..<".
    case '<':
      if (take('<')) {
        take('=');
      } else if (!take('=') && take('.')) {
        // "<." must be "<.."; without the second dot the token is made as
        // if it were there.
        if (!follow('.')) error(XCE_SYNTAX);
        add('.');
        take('<');
      }
      break;
    // This gives ">", ">>", ">>>", and each of these with "=" appended.
    case '>':
      if (take('>')) take('>');
      take('=');
      break;
    // "!is" and "!in" are taken only when no identifier character follows, so "!isx" yields "!"
    // and then the name isx.
    case '!':
      if (take('=')) {
        take('=');
      } else if (source_->peek_char(0) == 'i' && (source_->peek_char(1) == 's' || source_->peek_char(1) == 'n') &&
                 !is_identifier_char_at(2)) {
        add(source_->read_char());
        add(source_->read_char());
      }
      break;
    case '=':
      if (take('=')) take('=');
      break;
    case ':':
      if (take(':')) take('?');
      break;
    // This gives, for example, "+=", "++", "&&" or "|=", but never "++=".
    case '&':
    case '|':
    case '+':
    case '-':
      if (!take('=')) take(c);
      break;
    case '%':
    case '*':
    case '^':
    case '~':
    case '/':
      take('=');
      break;
    // This gives ".", "..", "...", "..<" and ".?".
    case '.':
      if (take('.')) {
        if (!take('.')) take('<');
      } else {
        take('?');
      }
      break;
    default:
      break;
  }
  push_token(TOKEN_PUNCT, code);
}

// --- quoted texts -------------------------------------------------------------------

ScriptValue TokenReader::read_quoted(int open, int close) {
  literal_.clear();
  int depth = 1;
  for (;;) {
    if (source_->at_eos()) {
      error(XCE_TEXT_NOT_CLOSED);
      break;
    }
    ScriptValue v = source_->read();
    // The first byte of the character value decides the case; a multibyte character is appended
    // whole.
    int c = static_cast<unsigned char>(string_chars(v)[0]);
    if (c == close) {
      if (--depth == 0) break;
    } else if (c == open) {
      ++depth;
    } else if (c == '\\') {
      if (source_->at_eos()) {
        error(XCE_TEXT_NOT_CLOSED);
        break;
      }
      ScriptValue escaped = source_->read();
      // An unlisted escape keeps its backslash, so "\q" stays two characters. A backslash before a
      // line end keeps that line end.
      switch (string_chars(escaped)[0]) {
        case 'n':
        case '\n':
          literal_ += '\n';
          break;
        case 'r':
          literal_ += '\r';
          break;
        case 't':
          literal_ += '\t';
          break;
        case 'f':
          literal_ += '\f';
          break;
        case 'b':
          literal_ += '\b';
          break;
        case '\\':
          literal_ += '\\';
          break;
        case '"':
          literal_ += '"';
          break;
        case '\r':
          source_->eat_char('\n');
          literal_ += "\r\n";
          break;
        default:
          literal_ += '\\';
          literal_.append(string_view_of(escaped));
          break;
      }
      continue;
    } else if (c == '\r') {
      source_->eat_char('\n');
      literal_ += "\r\n";
      continue;
    }
    literal_.append(string_view_of(v));
  }
  // An unclosed text still returns what was collected, after the error has been reported.
  return ScriptString::make(literal_);
}
