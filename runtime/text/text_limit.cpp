/*
 * Checks a length against MAX_TEXT_LENGTH and raises a RuntimeError when it passes.
 */
#include "runtime/text/text_limit.h"

#include <string>

#include "runtime/vm/error.h"

bool text_too_long(std::size_t length) {
  if (length <= MAX_TEXT_LENGTH) return false;
  // Built once, on the first overflow.
  static const std::string message =
      "text too long: the text being built passes " + std::to_string(MAX_TEXT_LENGTH) + " bytes";
  raise_runtime_error_text(message);
  return true;
}
