// Test helpers: scratch folders and encoders that make fixture images,
// sounds and archives in the test itself, so nothing binary is checked in.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/media/encoders.h"

namespace pvtest {

using Bytes = pitvane::media::Bytes;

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

// The media encoders, under the names the tests use.
using pitvane::media::encodeBmp;
using pitvane::media::encodeJpeg;
using pitvane::media::encodeOgg;
using pitvane::media::encodePng;
using pitvane::media::encodeWav;
using pitvane::media::writePngFile;

// Writes a ZIP archive of (name, bytes) entries at `path`, encrypted with `key` (AES-256)
// unless it is empty.
void makeZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries,
             const std::string& key);

Bytes toBytes(const std::string& text);

}  // namespace pvtest
