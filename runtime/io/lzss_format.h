// The LZSS format shared by the encoder and the decoder: a 4096-byte ring
// window that starts zero-filled, matches of 3 to 18 bytes, and groups of one
// flag byte (bit 0 first; 1 = literal) followed by up to eight items.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lzss {

constexpr int WINDOW_SIZE = 4096;
constexpr int WINDOW_MASK = WINDOW_SIZE - 1;
constexpr int MAX_MATCH = 18;
constexpr int MIN_MATCH = 3;
// Coding starts this far into the window so that the first look-ahead ends
// exactly at the window's end.
constexpr int START_POSITION = WINDOW_SIZE - MAX_MATCH;

// Where compressed groups go (one call per finished group).
class ByteSink {
 public:
  virtual void put(const uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~ByteSink() = default;
};

// Where compressed bytes come from. Returns the number of bytes given; 0 means
// the compressed data has ended.
class ByteSource {
 public:
  virtual std::size_t take(uint8_t* bytes, std::size_t count) = 0;

 protected:
  ~ByteSource() = default;
};

}  // namespace lzss
