#include "fixtures.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pvtest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  char templ[] = "/tmp/pitvane-platform-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& relative, const Bytes& bytes) const {
  fs::path full = fs::path(path_) / relative;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

std::string ScratchDir::write(const std::string& relative, const std::string& text) const {
  return write(relative, toBytes(text));
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void makeZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries,
             const std::string& key) {
  fs::create_directories(fs::path(path).parent_path());
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    // libzip reads the buffer at zip_close, so it must outlive this loop: copy it.
    void* copy = std::malloc(bytes.size() + 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* src = zip_source_buffer(z, copy, bytes.size(), 1);
    zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (!key.empty()) zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, key.c_str());
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

}  // namespace pvtest
