// Characters of the text are measured as the stream reader measures them,
// those of the separator as a text pattern is cut into characters; a match
// needs both cuts to agree, character by character.
#include "runtime/text/text_split.h"

#include <cstdint>
#include <cstring>

#include "runtime/host/ch_code_lib.h"
#include "runtime/text/char_reader.h"
#include "runtime/text/string_value.h"

namespace {
// Most characters are one byte; only the others go through the reader's
// assembler, which also settles lengths a library computes from more bytes.
std::size_t text_char_length(xylo::ChCodeLib& lib, const char* bytes, std::size_t remaining) {
  int lead = lib.lead_length(static_cast<unsigned char>(bytes[0]));
  if (lead == 0 || lead == 1) return 1;
  return char_length_in_block(lib, reinterpret_cast<const uint8_t*>(bytes), remaining);
}

// Characters compare as the pattern matcher compares them: two short ones
// (held inside the value) by their bytes padded with NULs, so a lead byte
// cut off by a NUL in the text still meets the same lead byte alone; longer
// ones by length and bytes.
bool same_char(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
  if (a_length > SMALL_STRING_MAX || b_length > SMALL_STRING_MAX)
    return a_length == b_length && std::memcmp(a, b, a_length) == 0;
  char padded_a[SMALL_STRING_MAX] = {};
  char padded_b[SMALL_STRING_MAX] = {};
  std::memcpy(padded_a, a, a_length);
  std::memcpy(padded_b, b, b_length);
  return std::memcmp(padded_a, padded_b, SMALL_STRING_MAX) == 0;
}

// The end of the separator matched at `at`, which is a character boundary
// of the text, or 0 when it does not match there. The separator is cut into
// characters as a text pattern is cut, one character at a time as the match
// goes.
std::size_t match_end(std::string_view text, std::size_t at, std::string_view separator, xylo::ChCodeLib& lib) {
  for (std::size_t offset = 0; offset < separator.size();) {
    std::size_t length = lib.char_length_in(separator.data() + offset, separator.size() - offset);
    if (at >= text.size()) return 0;
    std::size_t text_length = text_char_length(lib, text.data() + at, text.size() - at);
    if (!same_char(text.data() + at, text_length, separator.data() + offset, length)) return 0;
    at += text_length;
    offset += length;
  }
  return at;
}
}  // namespace

// The walk keeps the lead table in a local: the text's bytes could alias
// anything the library holds, so a member read would be repeated per byte.
std::size_t find_separator(std::string_view text, std::size_t from, std::string_view separator, xylo::ChCodeLib& lib,
                           std::size_t& at) {
  const char first = separator[0];
  const int8_t* lead = lib.lead_table();
  const char* bytes = text.data();
  const std::size_t size = text.size();
  for (at = from; at < size;) {
    if (bytes[at] == first)
      if (std::size_t end = match_end(text, at, separator, lib)) return end;
    int n = lead[static_cast<unsigned char>(bytes[at])];
    at += n == 0 || n == 1 ? 1 : text_char_length(lib, bytes + at, size - at);
  }
  return 0;
}
