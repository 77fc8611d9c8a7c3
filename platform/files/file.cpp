#include "platform/files/file.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/files/archive.h"
#include "platform/error.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

// Data files are small next to memory (scripts, tables, maps, images and
// compressed sounds), so an open file is simply its bytes and a position.
struct OpenFile {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

std::atomic<uint64_t> wholeFileReadsMade{0};  // sounds may be loaded on any thread

struct FileTable {
  std::mutex lock;
  std::unordered_map<int, OpenFile> files;
  int nextHandle = 1;
};

std::string tooLargeText() {
  return "larger than the " + std::to_string(kMaxWholeFileBytes >> 20) + " MiB a file may have";
}

FileTable& table() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static FileTable& t = *new FileTable;
  return t;
}

// Reads at most kMaxWholeFileBytes and refuses a larger file, whatever its
// size said when asked: a file can grow, and some report no size at all.
std::optional<std::vector<uint8_t>> readPlainFile(const std::string& path, std::string& why) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = "cannot be opened";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bool failed = false, tooLarge = false;
  try {
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0 && uint64_t(st.st_size) <= kMaxWholeFileBytes)
      bytes.reserve(static_cast<size_t>(st.st_size));
    // On the heap: a script may load a file from deep in recursion through
    // natives, where the stack guard keeps only a small reserve.
    std::vector<uint8_t> chunk(65536);
    size_t n;
    while (!tooLarge && (n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
      tooLarge = bytes.size() + n > kMaxWholeFileBytes;
      if (!tooLarge) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(n));
    }
    failed = std::ferror(f);
  } catch (const std::bad_alloc&) {
    why = "out of memory reading it";
    failed = true;
  }
  std::fclose(f);
  if (tooLarge)
    why = tooLargeText();
  else if (failed && why.empty())
    why = "cannot be read";
  if (tooLarge || failed) return std::nullopt;
  return bytes;
}

bool isRegularFile(const std::string& path, int64_t* size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

OpenFile* find(FileTable& t, int handle) {
  auto it = t.files.find(handle);
  return it == t.files.end() ? nullptr : &it->second;
}

}  // namespace

int64_t fileSize(const char* path) {
  if (!path) return -1;
  int64_t size = 0;
  if (auto plain = resolveSjisPath(path); plain && isRegularFile(*plain, &size)) return size;
  if (auto inArchive = archiveEntrySize(toNativePath(path))) return *inArchive;
  return -1;
}

uint64_t wholeFileReads() { return wholeFileReadsMade; }

std::optional<std::vector<uint8_t>> readWholeFile(const char* path) {
  if (!path) return std::nullopt;
  ++wholeFileReadsMade;
  int64_t size = 0;
  if (auto plain = resolveSjisPath(path); plain && isRegularFile(*plain, &size)) {
    std::string why;
    if (uint64_t(size) > kMaxWholeFileBytes)
      why = tooLargeText();
    else if (auto bytes = readPlainFile(*plain, why))
      return bytes;
    detail::fail(-1, "file " + *plain + ": " + why);
    return std::nullopt;
  }
  clearLastError();
  if (auto bytes = readArchiveEntry(toNativePath(path))) return bytes;
  if (lastError().empty()) detail::fail(-1, "file " + toNativePath(path) + ": not found");
  return std::nullopt;
}

int fileOpen(const char* path) {
  auto bytes = readWholeFile(path);
  if (!bytes) return 0;
  auto& t = table();
  std::lock_guard guard(t.lock);
  try {
    int handle = t.nextHandle++;
    t.files.emplace(handle, OpenFile{std::move(*bytes), 0});
    return handle;
  } catch (const std::bad_alloc&) {
    return detail::fail(0, "file " + toNativePath(path) + ": out of memory");
  }
}

int fileRead(void* buffer, int size, int handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  OpenFile* f = find(t, handle);
  if (!f || size < 0 || (!buffer && size > 0)) return detail::fail(-1, "file read: bad handle or size");
  size_t n = std::min(static_cast<size_t>(size), f->bytes.size() - f->pos);
  if (n) std::memcpy(buffer, f->bytes.data() + f->pos, n);
  f->pos += n;
  return static_cast<int>(n);
}

int fileReadLine(char* buffer, int bufferSize, int handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  OpenFile* f = find(t, handle);
  if (!f || !buffer || bufferSize < 1) return detail::fail(-1, "file read line: bad handle or buffer");
  if (f->pos >= f->bytes.size()) {
    buffer[0] = '\0';
    return -1;
  }
  const uint8_t* data = f->bytes.data();
  size_t end = f->pos;
  while (end < f->bytes.size() && data[end] != '\n') ++end;
  size_t lineEnd = end;  // the line without "\n" and a "\r" before it
  if (lineEnd > f->pos && data[lineEnd - 1] == '\r' && end < f->bytes.size()) --lineEnd;
  size_t stored = std::min(lineEnd - f->pos, static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, data + f->pos, stored);
  buffer[stored] = '\0';
  f->pos = end < f->bytes.size() ? end + 1 : end;
  return static_cast<int>(stored);
}

int fileAtEnd(int handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  OpenFile* f = find(t, handle);
  if (!f) return -1;
  return f->pos >= f->bytes.size() ? 1 : 0;
}

int64_t fileTell(int handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  OpenFile* f = find(t, handle);
  return f ? static_cast<int64_t>(f->pos) : -1;
}

int fileClose(int handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.files.erase(handle) ? 0 : -1;
}

void closeAllFiles() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  t.files.clear();
}

}  // namespace pitvane::platform
