// Arbitrary bytes as an image file loaded as a graph: PNG, JPEG or BMP,
// chosen by content as the layer chooses. A decoded image is exactly as many
// pixels as its sides say; a refused one says why. The memory
// limit fuzz/run gives this target catches a small file that costs hundreds
// of megabytes. PNG chunks carry checksums that libpng checks before
// anything else, and the fuzzer cannot see inside libpng to learn them, so
// the mutator puts right the checksums of most of the PNG inputs it makes.
#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/draw/image.h"

namespace {
uint32_t bigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Rewrites each whole chunk's checksum (over its type and data) after the signature.
void fixPngChecksums(uint8_t* data, std::size_t size) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return;
  for (std::size_t at = 8; size - at >= 12;) {
    std::size_t length = bigEndian32(data + at);
    if (length > size - at - 12) break;
    uint32_t crc = uint32_t(crc32(0, data + at + 4, uInt(length + 4)));
    uint8_t* stored = data + at + 8 + length;
    for (int i = 0; i < 4; ++i) stored[i] = uint8_t(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}
}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t maxSize);

// One input in eight keeps whatever checksums the mutation left, so that
// refusing a damaged chunk stays tested too.
extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 8 != 0) fixPngChecksums(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  pitvane::platform::Image image;
  pitvane::platform::LoadFailure failure;
  if (pitvane::platform::decodeImage(data, size, image, failure)) {
    if (image.width <= 0 || image.height <= 0) __builtin_trap();
    if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) __builtin_trap();
  } else if (failure.why.empty()) {
    __builtin_trap();
  }
  return 0;
}
