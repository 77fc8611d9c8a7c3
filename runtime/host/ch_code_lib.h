// Character-code libraries: how many bytes make one character, and how
// character codes (the bytes of one character) step and order for ranges.
// The base class is one byte per character.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xylo {

class ChCodeLib {
 public:
  virtual ~ChCodeLib();
  // Length of the character that starts with `byte`. A negative result
  // would ask the caller to read that many bytes and call char_length_at;
  // none of our libraries needs that.
  virtual int lead_byte_length(unsigned char byte);
  // Length of the character at `bytes`, never counting past a NUL byte.
  virtual int char_length_at(const char* bytes);
  // Writes the successor of `code` (at most `capacity` bytes of it) to
  // `out` and returns the number of bytes written.
  virtual int next_char_code(const char* code, int length, char* out, int capacity);
  // -1, 0 or 1: shorter codes first, then bytewise unsigned.
  virtual int compare_char_codes(const char* a, int a_length, const char* b, int b_length);

  // Length of the character at `bytes` when only `remaining` bytes of text
  // are left: at least 1 while text remains (so a walker always moves, even
  // over a NUL), never more than `remaining`, 0 at the end.
  std::size_t char_length_in(const char* bytes, std::size_t remaining);

  // lead_byte_length read from a table: text walkers ask it for every byte,
  // and a lead byte's length depends on that byte alone, so the library is
  // asked once per byte value and never again.
  int lead_length(unsigned char byte) { return lead_table()[byte]; }
  // The whole table, for walkers that keep it at hand over a text.
  const int8_t* lead_table() {
    if (!lead_table_ready_) fill_lead_table();
    return lead_table_;
  }
  // True when every byte from 0x01 to 0x7F is a character of its own, so
  // a run of such bytes counts one character per byte.
  bool ascii_is_single() {
    if (!lead_table_ready_) fill_lead_table();
    return ascii_single_;
  }

 private:
  void fill_lead_table();

  int8_t lead_table_[256] = {};
  bool lead_table_ready_ = false;
  bool ascii_single_ = false;
};

// Shift_JIS (code page 932): lead bytes 0x81-0x9F and 0xE0-0xFC start
// two-byte characters; NUL has length 0.
class SJISChCodeLib : public ChCodeLib {
 public:
  int lead_byte_length(unsigned char byte) override;
};

}  // namespace xylo

// UTF-8 style lengths from the lead byte alone; continuation bytes count as
// one-byte characters.
class DefaultCharCodeLib : public xylo::ChCodeLib {
 public:
  int lead_byte_length(unsigned char byte) override;
};
