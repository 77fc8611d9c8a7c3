/*
 * Byte helpers that take explicit lengths: the runtime's text hash, a length-first ordering,
 * strlen narrowed to 32 bits, and a copy that skips empty ranges.
 */
#include "runtime/text/text_bytes.h"

#include <cstring>

namespace {
constexpr uint32_t hash_multiplier = 0x5bd1e995u;

// A byte as a signed char widened to 32 bits, the way the hash has always
// read its input.
uint32_t signed_byte(const char* bytes, uint32_t i) {
  // For example, byte 0xE9 is read as 0xFFFFFFE9. In a four-byte block, that sign extension also
  // sets every higher bit of k.
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i])));
}
}  // namespace

uint32_t hash_bytes(const char* bytes, uint32_t length) {
  const uint32_t m = hash_multiplier;
  uint32_t h = length ^ 0xdeadbeefu;
  uint32_t i = 0;
  // Whole four-byte blocks are taken with byte i as the lowest. Since i never passes length, the
  // unsigned difference cannot wrap.
  for (; length - i >= 4; i += 4) {
    uint32_t k = ((signed_byte(bytes, i + 3) << 8 | signed_byte(bytes, i + 2)) << 8 | signed_byte(bytes, i + 1)) << 8 |
                 signed_byte(bytes, i);
    k *= m;
    k = (k ^ (k >> 24)) * m;
    h = (h * m) ^ k;
  }
  // The one to three leftover bytes are mixed in. An empty text or a multiple of four skips
  // straight to the final avalanche.
  switch (length - i) {
    case 3:
      h ^= signed_byte(bytes, i + 2) << 16;
      [[fallthrough]];
    case 2:
      h ^= signed_byte(bytes, i + 1) << 8;
      [[fallthrough]];
    case 1:
      h ^= signed_byte(bytes, i);
      h *= m;
      break;
    default:
      break;
  }
  h = (h ^ (h >> 13)) * m;
  return h ^ (h >> 15);
}

int compare_bytes(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  // Length decides first, so "zz" orders before "aaa".
  if (a_length != b_length) return a_length < b_length ? -1 : 1;
  if (a_length == 0) return 0;
  int c = std::memcmp(a, b, a_length);
  return (c > 0) - (c < 0);
}

uint32_t cstr_length(const char* text) { return static_cast<uint32_t>(std::strlen(text)); }

void copy_bytes(char* destination, const char* source, uint32_t length) {
  // A zero length never reaches memcpy, so an empty range may come with a null pointer.
  if (length) std::memcpy(destination, source, length);
}
