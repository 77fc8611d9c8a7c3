#include "runtime/text/text_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "runtime/text/identifiers.h"
#include "runtime/text/string_methods.h"
#include "runtime/text/string_value.h"
#include "runtime/library/container_text.h"
#include "runtime/text/text_limit.h"
#include "runtime/core/value_conversions.h"

namespace {
// Bounds on what reaches the C library. Only the first MAX_PIECE characters
// of a piece are kept, so larger numbers could not change them: no double has
// more than 1074 fraction digits, so a precision of 1100 prints every digit
// exactly (later ones are zeros and no rounding reaches back), and no piece
// at that precision is longer than about 1420 characters, so a width of 4096
// still puts the same padding in front. Without the bounds a width beyond
// INT_MAX makes the C library fail, and a merely huge one makes it pad for
// seconds.
constexpr int32_t PRINTF_PRECISION_LIMIT = 1100;
constexpr int32_t PRINTF_WIDTH_LIMIT = 4096;

bool is_flag(char c) { return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_conversion_letter(char c) {
  switch (c) {
    case 'E':
    case 'G':
    case 'X':
    case 'd':
    case 'e':
    case 'f':
    case 'g':
    case 'i':
    case 's':
    case 'x':
      return true;
    default:
      return false;
  }
}
bool is_integer_letter(char c) { return c == 'd' || c == 'i' || c == 'x' || c == 'X'; }
bool is_float_letter(char c) { return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G'; }

// Digits beyond what an int holds pin it at INT32_MAX instead of wrapping.
int32_t append_digit(int32_t number, char digit) {
  constexpr int32_t max = std::numeric_limits<int32_t>::max();
  int32_t d = digit - '0';
  if (number > (max - d) / 10) return max;
  return number * 10 + d;
}

// The C format for a spec: its flags as written, then width and precision
// from the parsed numbers, bounded (see the limits above). Written into a
// buffer of the caller's: at most 5 flags, "%", two numbers of 4 digits, ".",
// the letter and the terminator.
void c_format(const FormatSpec& spec, char (&format)[32]) {
  char* out = format;
  char* end = format + sizeof format;
  *out++ = '%';
  int32_t i = 0;
  while (i < spec.length && is_flag(spec.text[i])) *out++ = spec.text[i++];
  if (spec.width > 0) out = std::to_chars(out, end, std::min(spec.width, PRINTF_WIDTH_LIMIT)).ptr;
  if (spec.has_precision()) {
    *out++ = '.';
    out = std::to_chars(out, end, std::min(spec.precision, PRINTF_PRECISION_LIMIT)).ptr;
  }
  *out++ = spec.letter;
  *out = '\0';
}

// "%(name)": a name that starts with a digit and counts within the
// positional arguments selects one of them (1-based); anything else is a
// named lookup, so "%(0)" always asks for the argument named "0".
ScriptValue select_by_name(const char* name, const char* name_end, const FormatArguments& arguments) {
  ScriptValue id = ScriptIdentifier(name, static_cast<uint32_t>(name_end - name));
  if (name < name_end && is_digit(*name)) {
    int32_t n = string_members::to_i(id).as_int();
    if (n >= 1 && n <= arguments.positional_count()) return arguments.positional(n - 1);
  }
  return arguments.named(id);
}

// Plain "%": the next positional argument; past them, native callers supply
// the rest as arguments named "0", "1", ...
ScriptValue select_by_counter(int32_t counter, const FormatArguments& arguments) {
  if (counter < arguments.positional_count()) return arguments.positional(counter);
  std::string name = std::to_string(counter);
  return arguments.named(ScriptIdentifier(name.data(), static_cast<uint32_t>(name.size())));
}
}  // namespace

ScriptValue FormatArgumentList::named(const ScriptValue& name) const {
  for (const NamedArgument& argument : named_)
    if (ScriptValue::raw_equal(argument.name, name)) return argument.value;
  return undefined_value;
}

// The spec text is capped at MAX_TEXT characters; a placeholder cut there (or
// by the end of the format) reads no letter and is written as text, leaving
// the rest of the placeholder as literal output.
const char* FormatSpec::parse(const char* p, const char* end, FormatSpec& spec) {
  spec = FormatSpec();
  // The common bare placeholder ("%d", "%s") is its letter alone.
  if (p < end && is_conversion_letter(*p)) {
    spec.letter = *p;
    return p + 1;
  }
  bool room = true;
  auto take = [&spec, &room, &p] {
    spec.text[spec.length++] = *p++;
    room = spec.length < MAX_TEXT;
  };
  while (room && p < end && is_flag(*p)) take();
  while (room && p < end && is_digit(*p)) {
    spec.width = append_digit(spec.width, *p);
    take();
  }
  if (room && p < end && *p == '.') {
    take();
    while (room && p < end && is_digit(*p)) {
      spec.precision = append_digit(spec.precision, *p);
      take();
    }
  }
  if (room && p < end && is_conversion_letter(*p)) spec.letter = *p++;
  return p;
}

bool FormatSpec::has_precision() const { return std::memchr(text, '.', static_cast<std::size_t>(length)) != nullptr; }

namespace {
// By length: the iterator-pair append goes the long way through replace().
void append_range(std::string& out, const char* from, const char* to) {
  out.append(from, static_cast<std::size_t>(to - from));
}

// A bare "%d", "%i", "%x" or "%X" (no flags, width or precision) prints
// just what it does in C: the Int in decimal, or its 32 bits as an unsigned
// number in lower or upper case hexadecimal. Doing it here skips building a
// C format and the C library's parsing of it.
bool is_bare_integer(const FormatSpec& spec) { return spec.length == 0 && is_integer_letter(spec.letter); }

void append_bare_integer(std::string& out, char letter, int32_t number) {
  char digits[12];
  char* end;
  if (letter == 'd' || letter == 'i') {
    end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  } else {
    end = std::to_chars(digits, digits + sizeof digits, static_cast<uint32_t>(number), 16).ptr;
    if (letter == 'X')
      for (char* c = digits; c < end; ++c)
        if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
  }
  append_range(out, digits, end);
}

// Whether converting `value` for a placeholder with this letter asks a
// member of the value's class (script code): anything but plain data does,
// and so do Bools and undefined for a number.
bool needs_member(const ScriptValue& value, char letter) {
  switch (value.type()) {
    case TYPE_NULL:
    case TYPE_INT:
    case TYPE_FLOAT:
      return false;
    case TYPE_UNDEFINED:
    case TYPE_FALSE:
    case TYPE_TRUE:
      return is_integer_letter(letter) || is_float_letter(letter);
    default:
      return !value.is_string();
  }
}
}  // namespace

// snprintf never writes past the buffer, which is what cuts a long piece to
// MAX_PIECE characters.
std::string format_number_piece(const FormatSpec& spec, const ScriptValue& value) {
  char buffer[MAX_PIECE + 1];
  int written = -1;
  char format[32];
  if (is_integer_letter(spec.letter)) {
    int32_t number = value_to_i(value);
    c_format(spec, format);
    if (spec.letter == 'x' || spec.letter == 'X')
      written = std::snprintf(buffer, sizeof buffer, format, static_cast<uint32_t>(number));
    else
      written = std::snprintf(buffer, sizeof buffer, format, number);
  } else if (is_float_letter(spec.letter)) {
    double number = value_to_f(value);
    c_format(spec, format);
    written = std::snprintf(buffer, sizeof buffer, format, number);
  }
  if (written < 0) return {};
  return std::string(buffer, std::min(static_cast<std::size_t>(written), MAX_PIECE));
}

// One pass over the format. `run` marks the literal text not yet copied out;
// a "%" at the very end, or a "%(" there, ends the output without a piece.
bool append_formatted(std::string& out, std::string_view format, const FormatArguments& arguments, bool plain_only) {
  const char* p = format.data();
  const char* end = p + format.size();
  const char* run = p;
  int32_t counter = 0;
  while (p < end) {
    if (*p != '%') {
      ++p;
      continue;
    }
    append_range(out, run, p);
    if (p + 1 == end) return true;
    if (p[1] == '%') {
      run = p + 1;
      p += 2;
      continue;
    }
    ScriptValue value;
    const char* q = p + 1;
    if (*q == '(') {
      if (q + 1 == end) return true;
      const char* name = q + 1;
      const char* name_end = std::find(name, end, ')');
      value = select_by_name(name, name_end, arguments);
      q = name_end == end ? end : name_end + 1;
    } else {
      value = select_by_counter(counter++, arguments);
    }
    FormatSpec spec;
    q = FormatSpec::parse(q, end, spec);
    if (plain_only && needs_member(value, spec.letter)) return false;
    if (is_bare_integer(spec))
      append_bare_integer(out, spec.letter, value_to_i(value));
    else if (is_integer_letter(spec.letter) || is_float_letter(spec.letter))
      out += format_number_piece(spec, value);
    else
      write_text_of(out, value);
    // A format that names one argument many times multiplies its text.
    if (plain_only && out.size() > MAX_TEXT_LENGTH) return false;
    if (text_too_long(out.size())) {
      out.clear();
      return true;
    }
    run = p = q;
  }
  append_range(out, run, end);
  return true;
}

std::string format_to_text(std::string_view format, const FormatArguments& arguments) {
  std::string out;
  append_formatted(out, format, arguments, false);
  return out;
}

namespace {
// Formatting builds its text in one buffer kept for the next format, so the
// text costs no allocation besides the string made of it. A format run
// while another one is building (a "to_s" that formats) takes a buffer of
// its own; a buffer left large by a huge text is let go.
class FormatBuffer {
 public:
  FormatBuffer() : shared_(!shared_busy) {
    if (shared_) {
      shared_busy = true;
      shared_text.clear();
    }
  }
  ~FormatBuffer() {
    if (!shared_) return;
    if (shared_text.capacity() > KEPT_CAPACITY) std::string().swap(shared_text);
    shared_busy = false;
  }
  FormatBuffer(const FormatBuffer&) = delete;
  FormatBuffer& operator=(const FormatBuffer&) = delete;
  std::string& text() { return shared_ ? shared_text : own_; }

 private:
  static constexpr std::size_t KEPT_CAPACITY = 1 << 16;
  static thread_local std::string shared_text;
  static thread_local bool shared_busy;
  bool shared_;
  std::string own_;
};

thread_local std::string FormatBuffer::shared_text;
thread_local bool FormatBuffer::shared_busy = false;
}  // namespace

ScriptValue format_string(const ScriptValue& format, const FormatArguments& arguments) {
  StringBytes bytes(format);
  FormatBuffer buffer;
  append_formatted(buffer.text(), bytes.view(), arguments, false);
  return ScriptString::make(buffer.text());
}

bool format_plain_string(const ScriptValue& format, const FormatArguments& arguments, ScriptValue* result) {
  FormatBuffer buffer;
  if (!append_formatted(buffer.text(), string_view_of(format), arguments, true)) return false;
  *result = ScriptString::make(buffer.text());
  return true;
}
