// Test helpers: scratch folders and encoders that make fixture images,
// sounds and archives in the test itself, so nothing binary is checked in.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pvtest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under /tmp, removed with everything in it on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file at `relative` (folders made as needed); returns its full path.
  std::string write(const std::string& relative, const Bytes& bytes) const;
  std::string write(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

// Pixels are 0xAARRGGBB words, row-major.
Bytes encodePng(int width, int height, const std::vector<uint32_t>& pixels);
Bytes encodeJpeg(int width, int height, const std::vector<uint32_t>& pixels, int quality);
Bytes encodeBmp(int width, int height, const std::vector<uint32_t>& pixels);
bool writePngFile(const std::string& path, int width, int height, const uint32_t* pixels);

// 16-bit PCM WAV of interleaved samples.
Bytes encodeWav(const std::vector<int16_t>& samples, int channels, int rate);
// Ogg Vorbis (quality 0.4) of interleaved samples.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate);

// Writes a ZIP archive of (name, bytes) entries at `path`, encrypted with `key` (AES-256)
// unless it is empty.
void makeZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries,
             const std::string& key);

Bytes toBytes(const std::string& text);

}  // namespace pvtest
