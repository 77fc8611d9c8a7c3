// Arbitrary bytes as a data archive, "fuzz.dat" in the work folder, read
// through the layer's archive reader with the default key: every entry the
// archive lists (up to a few) is sized and read by its name and by the same
// name in capitals, as a game's paths may write it. An entry read whole has
// the size the archive gave for it; one that cannot be read yields nothing
// and a failure naming the archive. The memory limit fuzz/run gives this
// target catches a small archive that costs hundreds of megabytes.
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files/archive.h"

using namespace pitvane::platform;

namespace {
constexpr zip_int64_t kMostEntries = 8;

// The names as libzip lists them, read from the bytes themselves so that
// the reader under test is the only one that opens the file.
std::vector<std::string> entryNames(const uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive) {
    zip_int64_t count = std::min(zip_get_num_entries(archive, 0), kMostEntries);
    for (zip_int64_t i = 0; i < count; ++i)
      if (const char* name = zip_get_name(archive, zip_uint64_t(i), 0)) names.push_back(name);
    zip_discard(archive);
  } else if (source) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return names;
}

// Traps when the file cannot be written: nothing after it would be tested.
void writeArchive(const uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen("fuzz.dat", "wb");
  if (!out || (size && std::fwrite(data, 1, size, out) != size)) __builtin_trap();
  std::fclose(out);
}

// Sizes and reads one entry when the reader finds it.
void readEntry(const std::string& path) {
  std::optional<int64_t> size = archiveEntrySize(path);
  if (!size) return;
  clearLastError();
  std::optional<std::vector<uint8_t>> bytes = readArchiveEntry(path);
  if (bytes) {
    if (int64_t(bytes->size()) != *size) __builtin_trap();
  } else if (lastError().find("fuzz.dat") == std::string::npos) {
    __builtin_trap();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // An archive stays open once read: the previous input's must go first.
  closeArchives();
  writeArchive(data, size);
  for (const std::string& name : entryNames(data, size)) {
    std::string capitals = name;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(), [](unsigned char c) { return std::toupper(c); });
    readEntry("fuzz/" + name);
    if (capitals != name) readEntry("fuzz/" + capitals);
  }
  readEntry("fuzz/not in the archive");
  closeArchives();
  return 0;
}
