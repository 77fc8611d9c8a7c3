// Arbitrary bytes through the LZSS decoder, read back in pieces of changing
// size so that the decoder's place inside an item is carried across calls;
// the source hands the bytes out in pieces too.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/io/lzss_decoder.h"

namespace {
struct PieceSource : lzss::ByteSource {
  const uint8_t* data;
  std::size_t size;
  std::size_t step;
  std::size_t at = 0;
  PieceSource(const uint8_t* data, std::size_t size, std::size_t step) : data(data), size(size), step(step) {}
  std::size_t take(uint8_t* out, std::size_t count) override {
    std::size_t n = std::min({count, step, size - at});
    if (n) std::memcpy(out, data + at, n);
    at += n;
    return n;
  }
};
}  // namespace

namespace {
// Decodes everything, source and reads cut into the given piece sizes (0
// for "all at once"); traps when the decoder breaks its own contract.
std::vector<uint8_t> decode(const uint8_t* data, std::size_t size, std::size_t source_step, std::size_t read_step) {
  PieceSource source(data, size, source_step ? source_step : SIZE_MAX);
  LzssDecoder decoder(source);
  std::vector<uint8_t> out;
  // No item yields more than a longest match from two bytes.
  const std::size_t limit = (size + 1) * lzss::MAX_MATCH;
  for (;;) {
    std::size_t want = read_step ? read_step : 65536;
    std::size_t old = out.size();
    out.resize(old + want);
    std::size_t got = decoder.read(out.data() + old, want);
    if (got > want) __builtin_trap();
    out.resize(old + got);
    if (out.size() > limit) __builtin_trap();
    if (got < want) break;
    if (read_step) read_step = read_step * 3 % 4093 + 1;
  }
  if (!decoder.ended()) __builtin_trap();
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the piece sizes; the rest is compressed data,
  // which must decode the same however it is cut.
  std::size_t source_step = 1 + data[0] % 64;
  std::size_t read_step = 1 + data[1] * 37u;
  std::vector<uint8_t> whole = decode(data + 2, size - 2, 0, 0);
  std::vector<uint8_t> pieces = decode(data + 2, size - 2, source_step, read_step);
  if (whole != pieces) __builtin_trap();
  return 0;
}
