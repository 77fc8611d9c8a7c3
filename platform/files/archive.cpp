#include "platform/files/archive.h"

#include <zip.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/files/path.h"
#include "platform/little_endian.h"

namespace pitvane::platform {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// An open archive and its entries by their names in lower case, each the
// first entry of that name: a name that misses or differs in case costs a
// hash look-up, not a pass over every entry.
struct OpenArchive {
  ZipPtr zip;
  std::unordered_map<std::string, zip_uint64_t> byFoldedName;
};

struct Refusal {
  std::string archive;
  std::string reason;
};

struct ArchiveState {
  std::mutex lock;  // sound streaming may read files from another thread
  std::string extension = "dat";
  std::string key = kDefaultArchiveKey;
  // Open archives by resolved path; a null entry remembers an unreadable one.
  std::map<std::string, std::unique_ptr<OpenArchive>> open;
  ArchiveRefusalHandler onRefusal = nullptr;
  std::optional<Refusal> refused;  // met by the look-up under way, for the handler
};

ArchiveState& state() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static ArchiveState& s = *new ArchiveState;
  return s;
}

using detail::le16;
using detail::le32;
using detail::le64;

// Where the ZIP reader looks for the end-of-directory record: it reads the
// file's last 65,536 + 22 + 20 bytes (one byte more than the longest comment,
// the record, and the ZIP64 locator that may stand before it; a shorter file
// whole), takes a record anywhere in them, and accepts bytes after the
// record's comment. The check reads the same bytes.
constexpr long kEndRecordBytes = 22;
constexpr long kLocatorBytes = 20;
constexpr long kEndRecordSearch = 65536 + kEndRecordBytes + kLocatorBytes;

// The reader reads the directory of every end record it finds and compares
// them, so each costs up to the bounds again: a real archive has one, and a
// stored archive inside it (or bytes of other data that look like a record)
// may bring another.
constexpr int kMaxEndRecords = 4;

bool readAt(std::FILE* f, uint64_t offset, uint8_t* into, size_t count) {
  return offset <= uint64_t(std::numeric_limits<long>::max()) && std::fseek(f, long(offset), SEEK_SET) == 0 &&
         std::fread(into, 1, count, f) == count;
}

// The entries and directory bytes an end-of-directory record at `recordAt`
// (its 22 bytes in `record`) claims, with the ZIP64 record's where a locator
// stands before it (in place of a field at its largest value, which marks it
// as held there; else the larger of the two); false when the record cannot
// be read.
bool claimedDirectory(std::FILE* f, const uint8_t* record, uint64_t recordAt, uint64_t& entries, uint64_t& bytes) {
  entries = le16(record + 10);
  bytes = le32(record + 12);
  uint8_t locator[kLocatorBytes];
  if (recordAt < uint64_t(kLocatorBytes) || !readAt(f, recordAt - kLocatorBytes, locator, sizeof locator) ||
      le32(locator) != 0x07064b50)
    return true;
  uint8_t zip64[56];
  if (!readAt(f, le64(locator + 8), zip64, sizeof zip64) || le32(zip64) != 0x06064b50) return false;
  const uint64_t entries64 = le64(zip64 + 32), bytes64 = le64(zip64 + 40);
  entries = entries == 0xFFFF ? entries64 : std::max(entries, entries64);
  bytes = bytes == 0xFFFFFFFF ? bytes64 : std::max(bytes, bytes64);
  return true;
}

// The reason the archive's directory is beyond the bounds, or "". Every
// end-of-directory record where the reader looks is checked (it may take
// any of them), before the reader builds its table of entries.
std::string directoryProblem(const std::string& archivePath) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(archivePath.c_str(), "rb"), std::fclose);
  if (!f) return {};  // the reader reports it
  long size = std::fseek(f.get(), 0, SEEK_END) == 0 ? std::ftell(f.get()) : -1;
  if (size < kEndRecordBytes) return {};
  const long start = std::max(0L, size - kEndRecordSearch);
  std::vector<uint8_t> tail(size_t(size - start));
  if (!readAt(f.get(), uint64_t(start), tail.data(), tail.size())) return {};
  int records = 0;
  for (size_t at = 0; at + kEndRecordBytes <= tail.size(); ++at) {
    const uint8_t* record = tail.data() + at;
    if (le32(record) != 0x06054b50) continue;
    if (++records > kMaxEndRecords)
      return "damaged (more than " + std::to_string(kMaxEndRecords) + " end-of-directory records)";
    uint64_t entries = 0, bytes = 0;
    if (!claimedDirectory(f.get(), record, uint64_t(start) + at, entries, bytes)) continue;
    if (entries > kMaxArchiveEntries)
      return "claims " + std::to_string(entries) + " entries, more than the " + std::to_string(kMaxArchiveEntries) +
             " an archive may have";
    if (bytes > kMaxArchiveDirectoryBytes)
      return "claims a directory of " + std::to_string(bytes) + " bytes, more than the " +
             std::to_string(kMaxArchiveDirectoryBytes >> 20) + " MiB an archive's may have";
  }
  return {};
}

// The archive's entry table, checked against the bounds once more as the
// reader counts it, and its index of names.
std::unique_ptr<OpenArchive> indexed(ZipPtr zip, std::string& why) {
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || uint64_t(count) > kMaxArchiveEntries) {
    why = "holds " + std::to_string(count) + " entries, more than the " + std::to_string(kMaxArchiveEntries) +
          " an archive may have";
    return nullptr;
  }
  auto archive = std::make_unique<OpenArchive>();
  archive->byFoldedName.reserve(size_t(count));
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(zip.get(), zip_uint64_t(i), 0))
      archive->byFoldedName.emplace(foldAsciiCase(name), zip_uint64_t(i));
  archive->zip = std::move(zip);
  return archive;
}

// The open archive at `archivePath`, opening it on first use.
OpenArchive* openArchive(ArchiveState& s, const std::string& archivePath) {
  auto it = s.open.find(archivePath);
  if (it != s.open.end()) return it->second.get();
  std::unique_ptr<OpenArchive> archive;
  std::string why = directoryProblem(archivePath);
  if (why.empty()) {
    int code = 0;
    ZipPtr z(zip_open(archivePath.c_str(), ZIP_RDONLY, &code));
    if (!z) {
      zip_error_t err;
      zip_error_init_with_code(&err, code);
      why = std::string("cannot be read: ") + zip_error_strerror(&err);
      zip_error_fini(&err);
    } else {
      zip_set_default_password(z.get(), s.key.c_str());
      try {
        archive = indexed(std::move(z), why);
      } catch (const std::bad_alloc&) {
        why = "out of memory indexing its entries";
      }
    }
  }
  if (!archive) {
    detail::fail(-1, "archive " + archivePath + ": " + why);
    s.refused = Refusal{archivePath, why};
  }
  return s.open.emplace(archivePath, std::move(archive)).first->second.get();
}

struct Located {
  zip_t* zip;
  zip_int64_t index;
  std::string archive;
  std::string entry;
};

// Tries the folders enclosing the path from the nearest outward: for
// "a/b/c.txt" first "a/b.dat" holding "c.txt", then "a.dat" holding "b/c.txt".
// The archives are found first, walking the path's folders once from its
// start, each inside the folder found before it; the walk ends at the first
// folder that is not on disk, since no archive lies inside one.
std::optional<Located> locate(ArchiveState& s, const std::string& nativePath) {
  std::vector<std::pair<size_t, std::string>> archives;  // (the folder's end, the archive)
  PathWalk walk(nativePath);
  while (walk.nextIsFolder()) {
    const size_t cut = walk.nextEnd();
    if (cut + 1 + s.extension.size() >= PATH_MAX) break;  // no archive so named can exist
    const std::string_view folder(nativePath.data(), cut);
    if (folder != "." && folder != "..")
      if (auto archivePath = walk.entry(std::string(walk.nextName()) + "." + s.extension))
        archives.emplace_back(cut, std::move(*archivePath));
    if (!walk.enter()) break;
  }
  for (auto found = archives.rbegin(); found != archives.rend(); ++found) {
    OpenArchive* archive = openArchive(s, found->second);
    if (!archive) continue;
    std::string entry = nativePath.substr(found->first + 1);
    zip_int64_t index = zip_name_locate(archive->zip.get(), entry.c_str(), 0);
    if (index < 0) {
      auto named = archive->byFoldedName.find(foldAsciiCase(entry));
      if (named != archive->byFoldedName.end()) index = zip_int64_t(named->second);
    }
    if (index >= 0) return Located{archive->zip.get(), index, found->second, entry};
  }
  return std::nullopt;
}

// Runs `lookup` under the layer's lock, then tells the handler of an archive
// it refused: only after the lock is let go, since the handler may end the
// process, whose exit handlers close the archives.
template <class Lookup>
auto lookedUp(Lookup lookup) {
  auto& s = state();
  std::unique_lock guard(s.lock);
  auto result = lookup(s);
  std::optional<Refusal> refused = std::exchange(s.refused, std::nullopt);
  ArchiveRefusalHandler handler = s.onRefusal;
  guard.unlock();
  if (refused && handler) handler(refused->archive, refused->reason);
  return result;
}

// The entry's record in the directory, which must give its size; else a
// failure naming the entry.
std::optional<zip_stat_t> entryStat(const Located& found) {
  zip_stat_t st;
  if (zip_stat_index(found.zip, found.index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) return st;
  detail::fail(-1, "archive " + found.archive + ": entry " + found.entry + " has no size");
  return std::nullopt;
}

}  // namespace

void setArchiveRefusalHandler(ArchiveRefusalHandler handler) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.onRefusal = handler;
}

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
  return lookedUp([&](ArchiveState& s) -> std::optional<int64_t> {
    auto found = locate(s, nativePath);
    if (!found) return std::nullopt;
    auto st = entryStat(*found);
    if (!st) return std::nullopt;
    return static_cast<int64_t>(st->size);
  });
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

// The entry read whole, once its claimed size is known to fit its data.
std::optional<std::vector<uint8_t>> readLocated(const Located& found) {
  std::string where = "archive " + found.archive + ": entry " + found.entry;
  auto st = entryStat(found);
  if (!st) return std::nullopt;
  if (std::string problem = sizeProblem(*st); !problem.empty()) {
    detail::fail(-1, where + ": " + problem);
    return std::nullopt;
  }
  // libzip leaks on every attempt to open an entry whose encryption it
  // cannot undo, so such an entry is refused before it is opened.
  if ((st->valid & ZIP_STAT_ENCRYPTION_METHOD) && st->encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(st->encryption_method, 0)) {
    detail::fail(-1,
                 where + ": encrypted by a method that cannot be read (" + std::to_string(st->encryption_method) + ")");
    return std::nullopt;
  }
  zip_file_t* f = zip_fopen_index(found.zip, found.index, 0);
  if (!f) {
    zip_error_t* err = zip_get_error(found.zip);
    bool wrongKey = zip_error_code_zip(err) == ZIP_ER_WRONGPASSWD || zip_error_code_zip(err) == ZIP_ER_NOPASSWD;
    detail::fail(-1, where + (wrongKey ? ": wrong archive key" : ": cannot be opened: ") +
                         (wrongKey ? "" : zip_error_strerror(err)));
    zip_error_clear(found.zip);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  bool ok = readEntryData(f, st->size, bytes, why);
  zip_fclose(f);
  if (!ok) {
    detail::fail(-1, where + ": " + why);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> readArchiveEntry(const std::string& nativePath) {
  return lookedUp([&](ArchiveState& s) -> std::optional<std::vector<uint8_t>> {
    auto found = locate(s, nativePath);
    if (!found) return std::nullopt;
    return readLocated(*found);
  });
}

void closeArchives() {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.open.clear();
}

}  // namespace pitvane::platform
