// Decoded pixels shared by graphs: 32-bit words 0xAARRGGBB, rows top down.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pitvane::platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height words
};

// Decodes PNG (libpng), JPEG (libjpeg) or BMP (SDL), chosen by the first
// bytes, never by the name. On failure returns false and sets `error` to a
// reason (truncated data, unknown format...).
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string& error);

}  // namespace pitvane::platform
