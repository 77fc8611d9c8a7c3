#include "platform/files/archive.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ArchiveState {
  std::mutex lock;  // sound streaming may read files from another thread
  std::string extension = "dat";
  std::string key = kDefaultArchiveKey;
  // Open archives by resolved path; a null entry remembers an unreadable one.
  std::map<std::string, ZipPtr> open;
};

ArchiveState& state() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static ArchiveState& s = *new ArchiveState;
  return s;
}

// The open archive at `archivePath`, opening it on first use.
zip_t* openArchive(ArchiveState& s, const std::string& archivePath) {
  auto it = s.open.find(archivePath);
  if (it != s.open.end()) return it->second.get();
  int code = 0;
  zip_t* z = zip_open(archivePath.c_str(), ZIP_RDONLY, &code);
  if (!z) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    detail::fail(-1, "archive " + archivePath + ": cannot be read: " + zip_error_strerror(&err));
    zip_error_fini(&err);
  } else {
    zip_set_default_password(z, s.key.c_str());
  }
  s.open.emplace(archivePath, ZipPtr(z));
  return z;
}

struct Located {
  zip_t* zip;
  zip_int64_t index;
  std::string archive;
  std::string entry;
};

// Tries the folders enclosing the path from the nearest outward: for
// "a/b/c.txt" first "a/b.dat" holding "c.txt", then "a.dat" holding "b/c.txt".
std::optional<Located> locate(ArchiveState& s, const std::string& nativePath) {
  for (size_t cut = nativePath.rfind('/'); cut != std::string::npos && cut > 0; cut = nativePath.rfind('/', cut - 1)) {
    std::string folder = nativePath.substr(0, cut);
    std::string entry = nativePath.substr(cut + 1);
    if (folder.back() == '/' || folder == "." || folder == "..") continue;
    auto archivePath = resolveExisting(folder + "." + s.extension);
    if (!archivePath) continue;
    zip_t* z = openArchive(s, *archivePath);
    if (!z) continue;
    zip_int64_t index = zip_name_locate(z, entry.c_str(), 0);
    if (index < 0) index = zip_name_locate(z, entry.c_str(), ZIP_FL_NOCASE);
    if (index >= 0) return Located{z, index, *archivePath, entry};
    if (cut == 0) break;
  }
  return std::nullopt;
}

}  // namespace

void setArchiveExtension(const char* extension) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.extension = extension ? extension : "";
  s.open.clear();
}

void setArchiveKey(const char* key) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.key = key ? key : "";
  s.open.clear();
}

const std::string& archiveExtension() { return state().extension; }
const std::string& archiveKey() { return state().key; }

std::optional<int64_t> archiveEntrySize(const std::string& nativePath) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  auto found = locate(s, nativePath);
  if (!found) return std::nullopt;
  zip_stat_t st;
  if (zip_stat_index(found->zip, found->index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    detail::fail(-1, "archive " + found->archive + ": entry " + found->entry + " has no size");
    return std::nullopt;
  }
  return static_cast<int64_t>(st.size);
}

namespace {

// Deflate turns at most 258 bytes into 2 bits.
constexpr uint64_t kDeflateMaxRatio = 1032;

// What the entry's data can hold: a stored entry its compressed size, a
// deflated one that times the deflate limit; and no entry more than any file
// is read whole. The reason when the claimed size is beyond that, or "".
std::string sizeProblem(const zip_stat_t& st) {
  if (st.size > kMaxWholeFileBytes)
    return "claims " + std::to_string(st.size) + " bytes, more than the " + std::to_string(kMaxWholeFileBytes >> 20) +
           " MiB a file may have";
  if (!(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD)) return {};
  uint64_t most = st.comp_method == ZIP_CM_STORE     ? st.comp_size
                  : st.comp_method == ZIP_CM_DEFLATE ? st.comp_size * kDeflateMaxRatio
                                                     : kMaxWholeFileBytes;
  if (st.size > most)
    return "damaged (claims " + std::to_string(st.size) + " bytes, but its " + std::to_string(st.comp_size) +
           " bytes of data cannot hold that many)";
  return {};
}

// Reads the entry's claimed size in pieces, so memory follows the data that
// actually arrives; data that ends early is damage.
bool readEntryData(zip_file_t* f, uint64_t size, std::vector<uint8_t>& bytes, std::string& why) {
  try {
    bytes.reserve(static_cast<size_t>(size));
    while (bytes.size() < size) {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(size - bytes.size(), 65536));
      size_t at = bytes.size();
      bytes.resize(at + piece);
      zip_int64_t got = zip_fread(f, bytes.data() + at, piece);
      if (got <= 0) {
        zip_error_t* err = zip_file_get_error(f);
        why = got < 0
                  ? std::string("damaged (") + zip_error_strerror(err) + ")"
                  : "damaged (its data ends after " + std::to_string(at) + " of " + std::to_string(size) + " bytes)";
        return false;
      }
      bytes.resize(at + static_cast<size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    why = "out of memory reading it";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> readArchiveEntry(const std::string& nativePath) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  auto found = locate(s, nativePath);
  if (!found) return std::nullopt;
  std::string where = "archive " + found->archive + ": entry " + found->entry;
  zip_stat_t st;
  if (zip_stat_index(found->zip, found->index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    detail::fail(-1, where + " has no size");
    return std::nullopt;
  }
  if (std::string problem = sizeProblem(st); !problem.empty()) {
    detail::fail(-1, where + ": " + problem);
    return std::nullopt;
  }
  // libzip leaks on every attempt to open an entry whose encryption it
  // cannot undo, so such an entry is refused before it is opened.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(st.encryption_method, 0)) {
    detail::fail(-1,
                 where + ": encrypted by a method that cannot be read (" + std::to_string(st.encryption_method) + ")");
    return std::nullopt;
  }
  zip_file_t* f = zip_fopen_index(found->zip, found->index, 0);
  if (!f) {
    zip_error_t* err = zip_get_error(found->zip);
    bool wrongKey = zip_error_code_zip(err) == ZIP_ER_WRONGPASSWD || zip_error_code_zip(err) == ZIP_ER_NOPASSWD;
    detail::fail(-1, where + (wrongKey ? ": wrong archive key" : ": cannot be opened: ") +
                         (wrongKey ? "" : zip_error_strerror(err)));
    zip_error_clear(found->zip);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  bool ok = readEntryData(f, st.size, bytes, why);
  zip_fclose(f);
  if (!ok) {
    detail::fail(-1, where + ": " + why);
    return std::nullopt;
  }
  return bytes;
}

void closeArchives() {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.open.clear();
}

}  // namespace pitvane::platform
