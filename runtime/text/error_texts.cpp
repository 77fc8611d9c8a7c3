// The generated CP932 table. The bytes come from runtime/text/error_texts.tsv
// through tools/gen_error_texts.sh, never typed here: several texts hold 0x5C
// as a trail byte, which C++ source would read as an escape.
#include "runtime/text/error_texts.h"

#include <array>

namespace {
constexpr ErrorText table[] = {
#include "runtime/text/error_texts_cp932.inc"
};
static_assert(std::size(table) == ERROR_TEXT_COUNT);
}  // namespace

std::span<const ErrorText> error_texts() { return table; }

// A linear scan: 63 entries, looked up only when no script map is bound.
const ErrorText* find_error_text(std::string_view key) {
  for (const ErrorText& entry : table)
    if (key == entry.key) return &entry;
  return nullptr;
}
