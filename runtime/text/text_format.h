// The one text formatter of the runtime: what calling a string does. A format
// holds "%" placeholders filled from positional and named arguments:
// "%s" / "%d" / "%5.2f" take the next positional argument, "%(name)s" a named
// one (or, for a number n, the n-th positional one), "%%" is a percent sign.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/value.h"

// Where a format's values come from. The machine reads them from a call's
// registers; native callers use FormatArgumentList.
class FormatArguments {
 public:
  virtual int32_t positional_count() const = 0;
  // index is 0-based and below positional_count().
  virtual ScriptValue positional(int32_t index) const = 0;
  // `name` is an identifier; undefined when no argument has that name.
  virtual ScriptValue named(const ScriptValue& name) const = 0;

 protected:
  ~FormatArguments() = default;
};

struct NamedArgument {
  ScriptValue name;  // an identifier
  ScriptValue value;
};

class FormatArgumentList final : public FormatArguments {
 public:
  FormatArgumentList(std::span<const ScriptValue> positional = {}, std::span<const NamedArgument> named = {})
      : positional_(positional), named_(named) {}
  int32_t positional_count() const override { return static_cast<int32_t>(positional_.size()); }
  ScriptValue positional(int32_t index) const override { return positional_[static_cast<std::size_t>(index)]; }
  ScriptValue named(const ScriptValue& name) const override;

 private:
  std::span<const ScriptValue> positional_;
  std::span<const NamedArgument> named_;
};

// The part of a placeholder after its argument selector.
struct FormatSpec {
  static constexpr int32_t MAX_TEXT = 20;

  char text[MAX_TEXT + 1] = {};  // flags, width digits, ".", precision digits
  int32_t length = 0;
  int32_t width = 0;      // saturates at INT32_MAX
  int32_t precision = 0;  // saturates at INT32_MAX
  char letter = 's';

  // Reads from `p` up to `end`; returns where the placeholder ends.
  static const char* parse(const char* p, const char* end, FormatSpec& spec);
  bool has_precision() const;
};

// A formatted number never exceeds this many characters; longer pieces are
// cut to their first MAX_PIECE characters.
constexpr std::size_t MAX_PIECE = 254;

// One integer or float piece, as the C library prints it.
std::string format_number_piece(const FormatSpec& spec, const ScriptValue& value);

// Appends the formatted text to `out`. With `plain_only` it stops, giving
// false, at the first value that only a member of its class could convert
// (script code) and when the text passes MAX_TEXT_LENGTH, before anything
// is called or raised, so the caller can start over the general way; `out`
// then holds part of the text.
bool append_formatted(std::string& out, std::string_view format, const FormatArguments& arguments, bool plain_only);
std::string format_to_text(std::string_view format, const FormatArguments& arguments);
// The new string a call of the format string gives.
ScriptValue format_string(const ScriptValue& format, const FormatArguments& arguments);
// The same for a format that needs no script code and raises nothing (see
// append_formatted): false, with nothing done, when it would.
bool format_plain_string(const ScriptValue& format, const FormatArguments& arguments, ScriptValue* result);
