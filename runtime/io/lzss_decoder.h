// Incremental LZSS decoder: pulls compressed items from its source and fills
// output spans of any size, keeping its place inside an item between calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/io/lzss_format.h"

class LzssDecoder {
 public:
  explicit LzssDecoder(lzss::ByteSource& source) : source_(source) {}
  LzssDecoder(const LzssDecoder&) = delete;
  LzssDecoder& operator=(const LzssDecoder&) = delete;

  // Fills up to `count` bytes; fewer only when the compressed data ended.
  std::size_t read(uint8_t* out, std::size_t count);
  // True once the compressed data has run out and every byte was given.
  bool ended() const { return phase_ == ENDED; }

 private:
  static constexpr int NOT_STARTED = 0, LITERAL_PENDING = 1, IN_MATCH = 2, ENDED = -1;
  static constexpr int BETWEEN_ITEMS = 3;  // only inside a call

  bool take_byte(uint8_t& byte);
  bool take_pair(uint8_t (&pair)[2]);
  void store(uint8_t byte) {
    window_[r_] = byte;
    r_ = (r_ + 1) & lzss::WINDOW_MASK;
  }

  lzss::ByteSource& source_;
  int phase_ = NOT_STARTED;
  uint8_t window_[lzss::WINDOW_SIZE] = {};
  uint8_t pending_literal_ = 0;
  int r_ = lzss::START_POSITION;
  uint32_t flags_ = 0;
  int match_position_ = 0;
  int match_length_ = 0;
  int copied_ = 0;
};
