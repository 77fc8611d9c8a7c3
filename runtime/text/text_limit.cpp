#include "runtime/text/text_limit.h"

#include <string>

#include "runtime/vm/error.h"
#include "runtime/text/string_value.h"

bool text_too_long(std::size_t length) {
  if (length <= MAX_TEXT_LENGTH) return false;
  static const std::string message =
      "text too long: the text being built passes " + std::to_string(MAX_TEXT_LENGTH) + " bytes";
  raise_error("RuntimeError", "", {{"message", ScriptString::make(message.data(), uint32_t(message.size()))}});
  return true;
}
