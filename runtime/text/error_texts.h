// The runtime's and the compiler's message texts, in the Shift_JIS (CP932)
// bytes that scripts and the host see. Each text is its key, a colon, then
// the message; the table keeps the order in which the texts are bound.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct ErrorText {
  const char* key;
  const char* text;
  uint32_t length;

  std::string_view bytes() const { return {text, length}; }
};

constexpr std::size_t ERROR_TEXT_COUNT = 63;

std::span<const ErrorText> error_texts();
// The text bound to a message key; null for keys without one.
const ErrorText* find_error_text(std::string_view key);
