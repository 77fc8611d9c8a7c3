// Reading one character at a time through the runtime's character-code
// library: the lead byte gives the length, and a library that needs more
// bytes to decide gets them before it is asked again. Streams feed it byte
// by byte (io/stream.cpp); it knows nothing of them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace xylo {
class ChCodeLib;
}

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

// Length of the character at `bytes` when `remaining` bytes are left (0 when
// none are): as the stream reader would read it from these bytes.
std::size_t char_length_in_block(xylo::ChCodeLib& lib, const uint8_t* bytes, std::size_t remaining);
