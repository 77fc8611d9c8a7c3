#include "runtime/text/string_methods.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "runtime/core/runtime.h"
#include "runtime/library/array.h"
#include "runtime/text/char_codes.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_bytes.h"
#include "runtime/text/text_split.h"

namespace string_members {

namespace {
int32_t as_int32(uint32_t n) { return static_cast<int32_t>(n); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Deliberately no validation: every byte after the sign is a digit, so
// "12a" is 1*100 + 2*10 + 49. Scripts rely on this cheap scan.
ScriptValue to_i(const ScriptValue& self) {
  StringBytes text(self);
  const char* p = text.data();
  uint32_t size = text.size();
  uint32_t i = 0;
  bool negative = false;
  if (size > 0 && (p[0] == '-' || p[0] == '+')) {
    negative = p[0] == '-';
    i = 1;
  }
  uint32_t value = 0;
  for (; i < size; ++i) value = value * 10u + (static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - 48u);
  return ScriptValue::from_int(as_int32(negative ? 0u - value : value));
}

// from_chars gives the correctly rounded float; the scan in front of it keeps
// it to our grammar (no "inf", "nan" or exponent). A value beyond float range
// is an infinity; one too small for it is 0.
ScriptValue to_f(const ScriptValue& self) {
  StringBytes text(self);
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* q = p;
  while (q < end && is_digit(*q)) ++q;
  bool integer_part_nonzero = false;
  for (const char* d = p; d < q; ++d) integer_part_nonzero |= *d != '0';
  if (q < end && *q == '.') {
    ++q;
    while (q < end && is_digit(*q)) ++q;
  }
  float value = 0.0f;
  bool has_digit = false;
  for (const char* d = p; d < q; ++d) has_digit |= is_digit(*d);
  if (has_digit) {
    auto [stop, error] = std::from_chars(p, q, value, std::chars_format::fixed);
    (void)stop;
    if (error == std::errc::result_out_of_range)
      value = integer_part_nonzero ? std::numeric_limits<float>::infinity() : 0.0f;
    else if (error != std::errc())
      value = 0.0f;
  }
  return ScriptValue::from_float(negative ? -value : value);
}

ScriptValue to_s(const ScriptValue& self) { return self; }
ScriptValue clone(const ScriptValue& self) { return self; }

ScriptValue length(const ScriptValue& self) {
  StringBytes text(self);
  return ScriptValue::from_int(as_int32(text_character_count(text.data(), text.size())));
}

ScriptValue data_size(const ScriptValue& self) { return ScriptValue::from_int(as_int32(string_data_size(self))); }

ScriptValue intern(const ScriptValue& self) { return identifier_from_string(self); }

ScriptValue is_interned(const ScriptValue& self) { return ScriptValue::from_bool(is_identifier_form(self)); }

ScriptValue is_ch(const ScriptValue& self) {
  StringBytes text(self);
  return ScriptValue::from_bool(is_single_character(text.data(), text.size()));
}

ScriptValue ascii(const ScriptValue& self) {
  StringBytes text(self);
  if (text.size() == 0) return ScriptValue::from_int(-1);
  auto first = static_cast<unsigned char>(text.data()[0]);
  return ScriptValue::from_int(first < 0x80 ? first : 255);
}

ScriptValue cat(const ScriptValue& self, const ScriptValue& other) { return concat_values(self, other); }
ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other) { return cat(self, other); }
ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other) { return cat(self, other); }

ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other) {
  StringBytes a(self);
  StringBytes b(other);
  return ScriptValue::from_bool(a.view() == b.view());
}

ScriptValue op_lt(const ScriptValue& self, const ScriptValue& other) {
  StringBytes a(self);
  StringBytes b(other);
  return ScriptValue::from_bool(compare_bytes(a.data(), a.size(), b.data(), b.size()) < 0);
}

// Splitting is done whole before the first piece is asked for: the text
// cannot change, so the pieces are the ones a lazy search would find.
ScriptValue split_plain(const ScriptValue& self, const ScriptValue& separator) {
  if (!separator.is_string() || string_data_size(separator) == 0) return null_value;
  StringBytes text(self);
  StringBytes sep(separator);
  ScriptValue pieces = new_array(0);
  Array* out = array_of(pieces);
  split_at_separator(text.view(), sep.view(), *runtime().ch_code, [out](std::string_view piece) {
    out->push_back(ScriptString::make(piece.data(), static_cast<uint32_t>(piece.size())));
  });
  return pieces;
}

}  // namespace string_members
