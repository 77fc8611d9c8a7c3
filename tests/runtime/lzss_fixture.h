// Byte vectors in and out of the LZSS codecs, and the sample data the LZSS
// tests and benchmarks share.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/io/lzss_decoder.h"
#include "runtime/io/lzss_encoder.h"

using Bytes = std::vector<uint8_t>;

// Collects everything the encoder writes; groups counts the put calls.
struct VectorSink : lzss::ByteSink {
  Bytes bytes;
  int groups = 0;
  void put(const uint8_t* data, std::size_t count) override {
    bytes.insert(bytes.end(), data, data + count);
    ++groups;
  }
};

// Hands out at most `step` bytes per call.
struct VectorSource : lzss::ByteSource {
  explicit VectorSource(Bytes data, std::size_t step = SIZE_MAX) : data(std::move(data)), step(step) {}
  Bytes data;
  std::size_t step;
  std::size_t at = 0;
  std::size_t take(uint8_t* out, std::size_t count) override {
    // The amount is the least of what was asked, the step limit and what is left, so at the end
    // take returns 0.
    std::size_t n = std::min({count, step, data.size() - at});
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, out);
    at += n;
    return n;
  }
};

// Chunk sizes 0 means "all at once"; otherwise fixed pieces, or random
// pieces up to -chunk bytes when negative.
inline Bytes lzss_compress(const Bytes& input, long chunk = 0, uint32_t seed = 1) {
  VectorSink sink;
  auto encoder = std::make_unique<LzssEncoder>(sink);
  std::mt19937 random(seed);
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t n = input.size() - at;
    if (chunk > 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(chunk));
    // A negative chunk picks a random size from 1 to -chunk; chunk -3 gives pieces of 1, 2 or 3
    // bytes.
    if (chunk < 0) n = std::min<std::size_t>(n, 1 + random() % static_cast<uint32_t>(-chunk));
    encoder->write(input.data() + at, n);
    at += n;
  }
  // finish comes after the last write so the encoder emits what it still holds.
  encoder->finish();
  return sink.bytes;
}

// Reads the output in pieces, while source_step caps how many compressed bytes each take hands the
// decoder, so both sides see partial input.
inline Bytes lzss_decompress(const Bytes& compressed, long chunk = 0, std::size_t source_step = SIZE_MAX,
                             uint32_t seed = 2) {
  VectorSource source(compressed, source_step);
  auto decoder = std::make_unique<LzssDecoder>(source);
  std::mt19937 random(seed);
  Bytes out;
  for (;;) {
    // With chunk 0, each read asks for 65536 bytes.
    std::size_t want = 65536;
    if (chunk > 0) want = static_cast<std::size_t>(chunk);
    if (chunk < 0) want = 1 + random() % static_cast<uint32_t>(-chunk);
    std::size_t old = out.size();
    out.resize(old + want);
    std::size_t got = decoder->read(out.data() + old, want);
    // Trims the unread part of the request; a read shorter than asked ends the loop.
    out.resize(old + got);
    if (got < want) break;
  }
  return out;
}

enum class SampleKind { random, text, zeros, pattern };

// Deterministic sample data: random bytes, word-like text, zeros, or a short
// repeating pattern with occasional changes.
inline Bytes lzss_sample(SampleKind kind, std::size_t size, uint32_t seed = 12345) {
  // The seeded mt19937 gives the same sequence on every run, so equal arguments give equal
  // samples.
  std::mt19937 random(seed);
  Bytes out(size);
  static const char* words[] = {"the ",   "stream ",   "window ", "match ", "of ", "a ",  "script ", "value ",
                                "class ", "function ", "(",       ") ",     "{\n", "}\n", "= ",      "12 "};
  switch (kind) {
    case SampleKind::random:
      for (auto& b : out) b = static_cast<uint8_t>(random());
      break;
    case SampleKind::zeros:
      // Bytes(size) is already all zeros.
      break;
    case SampleKind::pattern:
      // Positions that are multiples of 7 get a random byte with a one-in-five chance; every other
      // byte follows the ten-letter cycle.
      for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(i % 7 == 0 && random() % 5 == 0 ? random() : "abcdefghij"[i % 10]);
      break;
    case SampleKind::text: {
      std::size_t i = 0;
      while (i < size) {
        // Whole words are drawn at random until size is reached, and the last word is cut short at
        // that size.
        const char* w = words[random() % 16];
        for (; *w && i < size; ++w) out[i++] = static_cast<uint8_t>(*w);
      }
      break;
    }
  }
  return out;
}
