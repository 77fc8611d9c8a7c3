#include "runtime/host/ch_code_lib.h"

#include <cstring>

#include "platform/files/sjis.h"

namespace xylo {

namespace {
// Longest code that still steps; longer codes are their own successor.
constexpr int longest_stepped_code = 6;
}  // namespace

ChCodeLib::~ChCodeLib() = default;

int ChCodeLib::lead_byte_length(unsigned char) { return 1; }

// A lead byte promises trail bytes the text may not have: a lone lead byte
// before the terminating NUL must not let a walker step over the terminator.
int ChCodeLib::char_length_at(const char* bytes) {
  int length = lead_length(static_cast<unsigned char>(bytes[0]));
  for (int i = 1; i < length; ++i) {
    if (bytes[i] == '\0') return i;
  }
  return length;
}

// Lengths beyond what a table entry holds do not occur: every library
// answers between -8 and 8.
void ChCodeLib::fill_lead_table() {
  ascii_single_ = true;
  for (int byte = 0; byte < 256; ++byte) {
    lead_table_[byte] = static_cast<int8_t>(lead_byte_length(static_cast<unsigned char>(byte)));
    if (byte >= 0x01 && byte < 0x80 && lead_table_[byte] != 1) ascii_single_ = false;
  }
  lead_table_ready_ = true;
}

std::size_t ChCodeLib::char_length_in(const char* bytes, std::size_t remaining) {
  if (remaining == 0) return 0;
  int lead = lead_length(static_cast<unsigned char>(bytes[0]));
  std::size_t length = lead < 1 ? 1 : static_cast<std::size_t>(lead);
  if (length > remaining) length = remaining;
  for (std::size_t i = 1; i < length; ++i) {
    if (bytes[i] == '\0') return i;
  }
  return length;
}

// The code is a big-endian number plus one. A spare leading byte catches the
// carry out of the top byte, which makes the successor one byte longer
// (FF FF -> 01 00 00), so single-byte and double-byte ranges chain.
int ChCodeLib::next_char_code(const char* code, int length, char* out, int capacity) {
  if (length < 0) length = 0;
  if (capacity < 0) capacity = 0;
  unsigned char scratch[8] = {};
  const unsigned char* result = reinterpret_cast<const unsigned char*>(code);
  int result_length = length;
  if (length <= longest_stepped_code) {
    if (length > 0) std::memcpy(scratch + 1, code, static_cast<std::size_t>(length));
    for (int i = length; i >= 0; --i) {
      if (++scratch[i] != 0) break;
    }
    if (scratch[0] != 0) {
      result = scratch;
      result_length = length + 1;
    } else {
      result = scratch + 1;
    }
  }
  if (result_length > capacity) result_length = capacity;
  if (result_length > 0) std::memmove(out, result, static_cast<std::size_t>(result_length));
  return result_length;
}

int ChCodeLib::compare_char_codes(const char* a, int a_length, const char* b, int b_length) {
  if (a_length != b_length) return a_length < b_length ? -1 : 1;
  for (int i = 0; i < a_length; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int SJISChCodeLib::lead_byte_length(unsigned char byte) {
  if (byte == 0x00) return 0;
  if (pitvane::platform::isSjisLeadByte(byte)) return 2;
  return 1;
}

}  // namespace xylo

int DefaultCharCodeLib::lead_byte_length(unsigned char byte) {
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}
