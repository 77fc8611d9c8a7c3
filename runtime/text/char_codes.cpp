#include "runtime/text/char_codes.h"

#include <cstring>

#include "runtime/host/ch_code_lib.h"
#include "runtime/core/runtime.h"

namespace {
constexpr uint32_t longest_character = 8;
}  // namespace

xylo::ChCodeLib& char_code_lib() {
  static xylo::ChCodeLib one_byte_per_character;
  if (g_runtime && g_runtime->ch_code) return *g_runtime->ch_code;
  return one_byte_per_character;
}

int char_byte_length(unsigned char lead_byte) { return char_code_lib().lead_length(lead_byte); }

int char_length_at(const char* bytes) { return char_code_lib().char_length_at(bytes); }

int next_char_code(const char* code, int length, char* out, int capacity) {
  return char_code_lib().next_char_code(code, length, out, capacity);
}

int compare_char_codes(const char* a, int a_length, const char* b, int b_length) {
  return char_code_lib().compare_char_codes(a, a_length, b, b_length);
}

// A lead byte may promise more bytes than the text has (a lone lead byte at
// the end, or one before a NUL): the character then ends where the text does,
// so no walker reads past its text.
uint32_t char_length_within(const char* bytes, uint32_t remaining) {
  if (remaining == 0) return 0;
  xylo::ChCodeLib& lib = char_code_lib();
  int lead = lib.lead_length(static_cast<unsigned char>(bytes[0]));
  int n = lead;
  if (lead < 0) {
    // The library needs -lead bytes to decide; give it them only when
    // the text has them, else the character is the rest of the text.
    n = -static_cast<int64_t>(lead) <= remaining
            ? lib.char_length_at(bytes)
            : static_cast<int>(remaining < longest_character ? remaining : longest_character);
  }
  uint32_t length = n < 1 ? 1u : static_cast<uint32_t>(n);
  if (length > longest_character) length = longest_character;
  if (length > remaining) length = remaining;
  for (uint32_t i = 1; i < length; ++i) {
    if (bytes[i] == '\0') return i;
  }
  return length;
}

// Single-byte characters are the common case: eight bytes at a time while
// they are all ASCII (when the library makes those one character each),
// else one look at the lead table per byte (held in a local: the text's
// bytes could alias anything the library holds); every other character goes
// through char_length_within.
uint32_t text_character_count(const char* bytes, uint32_t length) {
  xylo::ChCodeLib& lib = char_code_lib();
  const int8_t* lead = lib.lead_table();
  const bool ascii_single = lib.ascii_is_single();
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t highs = 0x8080808080808080u;
  uint32_t count = 0;
  uint32_t i = 0;
  while (i < length) {
    if (ascii_single && length - i >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      // No byte with its high bit set and no NUL byte among the eight.
      if (((word | ((word - ones) & ~word)) & highs) == 0) {
        i += 8;
        count += 8;
        continue;
      }
    }
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0) break;
    int n = lead[byte];
    i += n == 0 || n == 1 ? 1 : char_length_within(bytes + i, length - i);
    ++count;
  }
  return count;
}

// No character is longer than longest_character bytes, so a longer text
// needs no look at all.
bool is_single_character(const char* bytes, uint32_t length) {
  return length > 0 && length <= longest_character && char_length_within(bytes, length) == length;
}
