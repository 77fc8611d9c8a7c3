// Encoders for the media files the engine reads: PNG, JPEG and BMP images,
// WAV and Ogg Vorbis sounds. Tests make their fixtures with them and the
// demo game's asset tool makes its art and sound with them, so no binary is
// written by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pitvane::media {

using Bytes = std::vector<uint8_t>;

// Pixels are 0xAARRGGBB words, row-major.
Bytes encodePng(int width, int height, const std::vector<uint32_t>& pixels);
Bytes encodeJpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality);
// A progressive grayscale JPEG of two scans; gray is one byte a pixel.
Bytes encodeTwoScanGrayJpeg(int width, int height, const std::vector<uint8_t>& gray);
Bytes encodeBmp(int width, int height, const std::vector<uint32_t>& pixels);
bool writePngFile(const std::string& path, int width, int height, const uint32_t* pixels);

// 16-bit PCM WAV of interleaved samples.
Bytes encodeWav(const std::vector<int16_t>& samples, int channels, int rate);
// Ogg Vorbis (quality 0.4) of interleaved samples.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate);

}  // namespace pitvane::media
