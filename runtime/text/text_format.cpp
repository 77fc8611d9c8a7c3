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
bool is_conversion_letter(char c) { return c != '\0' && std::strchr("EGXdefgisx", c) != nullptr; }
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
// from the parsed numbers, bounded (see the limits above).
std::string c_format(const FormatSpec& spec) {
    std::string format = "%";
    int32_t i = 0;
    while (i < spec.length && is_flag(spec.text[i])) format += spec.text[i++];
    if (spec.width > 0) format += std::to_string(std::min(spec.width, PRINTF_WIDTH_LIMIT));
    if (spec.has_precision()) format += "." + std::to_string(std::min(spec.precision, PRINTF_PRECISION_LIMIT));
    format += spec.letter;
    return format;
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

// A bare "%d" or "%i" prints just what "%d" does in C; doing it here skips
// building a C format and the C library's parsing of it.
bool is_bare_decimal(const FormatSpec& spec) { return spec.length == 0 && (spec.letter == 'd' || spec.letter == 'i'); }

void append_decimal(std::string& out, int32_t number) {
    char digits[12];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    append_range(out, digits, result.ptr);
}
}  // namespace

// snprintf never writes past the buffer, which is what cuts a long piece to
// MAX_PIECE characters.
std::string format_number_piece(const FormatSpec& spec, const ScriptValue& value) {
    char buffer[MAX_PIECE + 1];
    int written = -1;
    if (is_integer_letter(spec.letter)) {
        int32_t number = value_to_i(value);
        std::string format = c_format(spec);
        if (spec.letter == 'x' || spec.letter == 'X')
            written = std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<uint32_t>(number));
        else
            written = std::snprintf(buffer, sizeof buffer, format.c_str(), number);
    } else if (is_float_letter(spec.letter)) {
        double number = value_to_f(value);
        written = std::snprintf(buffer, sizeof buffer, c_format(spec).c_str(), number);
    }
    if (written < 0) return {};
    return std::string(buffer, std::min(static_cast<std::size_t>(written), MAX_PIECE));
}

// One pass over the format. `run` marks the literal text not yet copied out;
// a "%" at the very end, or a "%(" there, ends the output without a piece.
std::string format_to_text(std::string_view format, const FormatArguments& arguments) {
    std::string out;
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
        if (p + 1 == end) return out;
        if (p[1] == '%') {
            run = p + 1;
            p += 2;
            continue;
        }
        ScriptValue value;
        const char* q = p + 1;
        if (*q == '(') {
            if (q + 1 == end) return out;
            const char* name = q + 1;
            const char* name_end = std::find(name, end, ')');
            value = select_by_name(name, name_end, arguments);
            q = name_end == end ? end : name_end + 1;
        } else {
            value = select_by_counter(counter++, arguments);
        }
        FormatSpec spec;
        q = FormatSpec::parse(q, end, spec);
        if (is_bare_decimal(spec))
            append_decimal(out, value_to_i(value));
        else if (is_integer_letter(spec.letter) || is_float_letter(spec.letter))
            out += format_number_piece(spec, value);
        else
            write_text_of(out, value);
        // A format that names one argument many times multiplies its text.
        if (text_too_long(out.size())) return {};
        run = p = q;
    }
    append_range(out, run, end);
    return out;
}

ScriptValue format_string(const ScriptValue& format, const FormatArguments& arguments) {
    StringBytes bytes(format);
    return string_value_of(format_to_text(bytes.view(), arguments));
}
