// Number literals. Integers wrap at 32 bits like the machine's Int; floats
// are accumulated in single precision digit by digit, the value scripts'
// constants are written for (16777217.0 reads as 16777216).
#include <cmath>
#include <limits>

#include "compiler/compile_errors.h"
#include "compiler/token_reader.h"

namespace {
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// 0-35 for "0"-"9", "a"-"z", "A"-"Z"; -1 for anything else.
int digit_value(int c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// Exponents beyond this already overflow or underflow every float.
constexpr int32_t EXPONENT_CAP = 100000;

// Rounds to single precision; beyond the largest float (by half a unit or
// more) the result is infinity, as the hardware rounds, without converting
// an out-of-range double.
float to_single(double d) {
  constexpr double limit = 0x1.ffffffp127;
  if (d >= limit) return std::numeric_limits<float>::infinity();
  if (d <= -limit) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}
}  // namespace

// A leading "0" may pick a base; without one the number goes on after the
// "0", which adds nothing to either an integer or a float.
void TokenReader::read_number() {
  if (source_->peek_char(0) == '0') {
    source_->read();
    int c = source_->peek_char(0);
    int base = c == 'x' || c == 'X' ? 16 : c == 'o' ? 8 : c == 'b' || c == 'B' ? 2 : 0;
    if (base) {
      source_->read();
      read_int_digits(base, 0);
      return;
    }
  }
  int32_t run = 0;
  while (is_digit(source_->peek_char(run)) || source_->peek_char(run) == '_') ++run;
  int after = source_->peek_char(run);
  if (after == 'f' || after == 'F' || (after == '.' && is_digit(source_->peek_char(run + 1))))
    read_float();
  else
    read_int_digits(10, 0);
}

void TokenReader::read_int_digits(int base, uint32_t value) {
  for (;;) {
    int c = source_->peek_char(0);
    if (c == '_') {
      source_->read();
      continue;
    }
    int d = digit_value(c);
    if (d < 0 || d >= base) break;
    source_->read();
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  if (is_identifier_char_at(0)) error(XCE_INT_SUFFIX, {{"n", ScriptValue::from_int(base)}});
  push_token(TOKEN_INT, value);
}

void TokenReader::read_float() {
  float integer_part = 0.0f;
  for (int c; (c = source_->peek_char(0)), is_digit(c) || c == '_';) {
    source_->read();
    if (c != '_') integer_part = to_single(static_cast<double>(integer_part) * 10.0 + (c - '0'));
  }
  source_->read();  // the "." or the "f"
  float fraction = 0.0f;
  double scale = 1.0;
  for (int c; (c = source_->peek_char(0)), is_digit(c) || c == '_';) {
    source_->read();
    if (c == '_') continue;
    scale /= 10.0;
    fraction = to_single(static_cast<double>(fraction) + (c - '0') * scale);
  }
  float value = integer_part + fraction;
  int e = source_->peek_char(0);
  if (e == 'e' || e == 'E') {
    source_->read();
    bool negative = source_->eat_char('-');
    if (!negative) source_->eat_char('+');
    if (!is_digit(source_->peek_char(0))) {
      error(XCE_BAD_EXPONENT);
    } else {
      int32_t t = 0;
      for (int c; (c = source_->peek_char(0)), is_digit(c) || c == '_';) {
        source_->read();
        if (c != '_' && t < EXPONENT_CAP) t = t * 10 + (c - '0');
      }
      value = to_single(static_cast<double>(value) * std::pow(10.0, negative ? -t : t));
    }
  }
  if (!source_->eat_char('f')) source_->eat_char('F');
  if (is_identifier_char_at(0)) error(XCE_FLOAT_SUFFIX);
  push_token(TOKEN_FLOAT, std::bit_cast<uint32_t>(value));
}
