// Decoded pixels shared by graphs: 32-bit words 0xAARRGGBB, rows top down.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/failed_loads.h"

namespace pitvane::platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height words
};

// The largest image any file may decode to: 16384 pixels a side and 16 Mi
// pixels (64 MiB) in all, so 4096 x 4096, 8192 x 2048 or 16384 x 1024.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

// The most scans a JPEG file may hold. A progressive image needs about ten
// (a few dozen at most); each scan passes over every pixel again, so a file
// with more is refused as damaged rather than decoded for minutes.
inline constexpr int kMaxJpegScans = 1000;

// Asked with the size a file's header declares, before any pixel memory is
// taken: the reason to refuse it, or an empty text to go on.
using ImageSizeCheck = std::function<std::string(int width, int height)>;

// Decodes PNG (libpng), JPEG (libjpeg) or BMP (SDL), chosen by the first
// bytes, never by the name. On failure returns false and says why in
// `failure` (truncated data, unknown format, a size beyond the bounds above;
// for now only: a size `admit` refuses, or memory that ran out). Pixel
// memory grows with the rows actually decoded where the format allows, so a
// header that lies costs little.
bool decodeImage(const uint8_t* data, size_t size, Image& out, LoadFailure& failure, const ImageSizeCheck& admit = {});

}  // namespace pitvane::platform
