// Reading one character at a time through the runtime's character-code
// library: the lead byte gives the length, and a library that needs more
// bytes to decide gets them before it is asked again.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xylo {
class ChCodeLib;
}
class Stream;

class CharAssembler {
 public:
  static constexpr int MAX_BYTES = 9;

  explicit CharAssembler(xylo::ChCodeLib& lib) : lib_(lib) {}
  // Adds the next byte; true once the character is complete.
  bool add(uint8_t byte);
  const char* bytes() const { return bytes_; }
  int length() const { return count_; }

 private:
  xylo::ChCodeLib& lib_;
  char bytes_[MAX_BYTES + 1] = {};  // NUL after the bytes for char_length_at
  int count_ = 0;
  int expected_ = -1;
};

// Reads one character from the stream into the assembler; its length, 0
// when the stream gave nothing. A character cut off by the end of the data
// keeps only the bytes that came.
int read_char_bytes(Stream& stream, CharAssembler& assembler);

// Length of the character at `bytes` when `remaining` bytes are left (0 when
// none are): as the stream reader would read it from these bytes.
std::size_t char_length_in_block(xylo::ChCodeLib& lib, const uint8_t* bytes, std::size_t remaining);
