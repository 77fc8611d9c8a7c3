#include "runtime/io/lzss_decoder.h"

#include <cstring>

using namespace lzss;

bool LzssDecoder::take_byte(uint8_t& byte) { return source_.take(&byte, 1) == 1; }

// A source may hand over fewer bytes than asked without having ended (a pipe,
// another filter), so the second byte of an item is asked for again; only a
// read of nothing ends the data.
bool LzssDecoder::take_pair(uint8_t (&pair)[2]) {
  std::size_t got = 0;
  while (got < 2) {
    std::size_t n = source_.take(pair + got, 2 - got);
    if (n == 0) return false;
    got += n;
  }
  return true;
}

// The loop goes on to the next item even when the span is full, keeping a
// literal or the start of a match for the next call: so the end of the data
// is known as soon as the last byte has been given out.
std::size_t LzssDecoder::read(uint8_t* out, std::size_t count) {
  if (phase_ == ENDED || count == 0) return 0;
  if (phase_ == NOT_STARTED) {
    std::memset(window_, 0, sizeof window_);
    r_ = START_POSITION;
    flags_ = 0;
  }
  std::size_t produced = 0;
  if (phase_ == LITERAL_PENDING) {
    out[produced++] = pending_literal_;
    store(pending_literal_);
  }
  for (;;) {
    if (phase_ == IN_MATCH) {
      while (copied_ < match_length_ && produced < count) {
        uint8_t byte = window_[(match_position_ + copied_++) & WINDOW_MASK];
        out[produced++] = byte;
        store(byte);
      }
      if (copied_ < match_length_) return produced;
    }
    phase_ = BETWEEN_ITEMS;
    flags_ >>= 1;
    if ((flags_ & 0x100) == 0) {
      uint8_t flag_byte;
      if (!take_byte(flag_byte)) break;
      flags_ = flag_byte | 0xFF00u;
    }
    if (flags_ & 1) {
      uint8_t literal;
      if (!take_byte(literal)) break;
      if (produced == count) {
        pending_literal_ = literal;
        phase_ = LITERAL_PENDING;
        return produced;
      }
      out[produced++] = literal;
      store(literal);
    } else {
      uint8_t pair[2];
      if (!take_pair(pair)) break;
      match_position_ = pair[0] | ((pair[1] & 0xF0) << 4);
      match_length_ = (pair[1] & 0x0F) + MIN_MATCH;
      copied_ = 0;
      phase_ = IN_MATCH;
    }
  }
  phase_ = ENDED;
  return produced;
}
