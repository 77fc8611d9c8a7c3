#include "runtime/iteration/ch_range_steps.h"

#include "runtime/text/char_codes.h"
#include "runtime/text/string_value.h"

namespace {
// Character codes are at most a few bytes; longer texts still compare by
// length first, so the clamp cannot change an order.
int code_length(uint32_t length) { return length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(length); }

int compare_codes(const ScriptValue& a, const ScriptValue& b) {
  StringBytes x(a);
  StringBytes y(b);
  return compare_char_codes(x.data(), code_length(x.size()), y.data(), code_length(y.size()));
}

constexpr int step_buffer = 8;
}  // namespace

bool ch_range_contains(const ScriptValue& start, const ScriptValue& end, const ScriptValue& text) {
  return compare_codes(start, text) <= 0 && compare_codes(text, end) <= 0;
}

bool ch_range_step(ScriptValue& current, const ScriptValue& end, ScriptValue& yielded) {
  if (compare_codes(current, end) > 0) return false;
  yielded = current;
  StringBytes code(current);
  char next[step_buffer];
  int length = next_char_code(code.data(), code_length(code.size()), next, step_buffer);
  current = ScriptString::make(next, static_cast<uint32_t>(length));
  return true;
}
