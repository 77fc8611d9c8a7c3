#include "platform/files/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/files/sjis.h"

namespace pitvane::platform {

std::string toNativePath(std::string_view sjisPath) {
  std::string slashed;
  slashed.reserve(sjisPath.size());
  for (size_t i = 0; i < sjisPath.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(sjisPath[i]);
    if (isSjisLeadByte(c) && i + 1 < sjisPath.size()) {
      slashed += sjisPath[i];
      slashed += sjisPath[++i];
    } else {
      slashed += c == '\\' ? '/' : static_cast<char>(c);
    }
  }
  return sjisToUtf8(slashed);
}

std::string foldAsciiCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower;
}

namespace {

std::atomic<uint64_t> lookupsMade{0};

bool statusOf(const char* path, struct stat& st) {
  ++lookupsMade;
  return stat(path, &st) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return statusOf(path.c_str(), st);
}

// A folder's entries by their names in lower case, each the first the
// listing gave, as the folder was when it last changed (`changed`).
struct FolderIndex {
  timespec changed{};
  std::unordered_map<std::string, std::string> byFoldedName;
};

// A folder named by its device and inode: the same folder whatever path
// (relative to whichever working directory) reaches it.
struct FolderKey {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderKey&) const = default;
};

struct FolderKeyHash {
  size_t operator()(const FolderKey& key) const {
    return std::hash<uint64_t>{}(uint64_t(key.device) * 0x9E3779B97F4A7C15ull ^ uint64_t(key.inode));
  }
};

// The folders indexed so far. Lookups of names that differ in case (or are
// missing, as a define file naming absent files makes them by the thousand)
// cost a hash look-up instead of reading the folder again. Sound streaming
// may resolve paths from another thread.
struct FolderIndexes {
  std::mutex lock;
  std::unordered_map<FolderKey, FolderIndex, FolderKeyHash> byFolder;
};

FolderIndexes& indexes() {
  // Never destroyed: files may be resolved from exit handlers.
  static FolderIndexes& i = *new FolderIndexes;
  return i;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// An index stands for its folder while the folder's change time is the one
// it was built at, and that time lies over a second before the index was
// built: a change within the same tick of the file system's clock would
// otherwise go unseen. A folder changed so recently is read each time.
bool settled(const timespec& changed) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec > changed.tv_sec + 1;
}

bool readFolder(const std::string& path, FolderIndex& index) {
  ++lookupsMade;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) index.byFoldedName.emplace(foldAsciiCase(entry->d_name), entry->d_name);
  closedir(dir);
  return true;
}

std::optional<std::string> lookUp(const FolderIndex& index, const std::string& name) {
  auto found = index.byFoldedName.find(foldAsciiCase(name));
  if (found == index.byFoldedName.end()) return std::nullopt;
  return found->second;
}

// The entry of the folder at `path` (as on disk; `st` its status) whose
// name equals `name` ignoring ASCII case: the first such entry of the
// folder's listing.
std::optional<std::string> findIgnoringCase(const std::string& path, const struct stat& st, const std::string& name) {
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  FolderIndexes& all = indexes();
  std::lock_guard guard(all.lock);
  const FolderKey key{st.st_dev, st.st_ino};
  auto known = all.byFolder.find(key);
  if (known != all.byFolder.end()) {
    if (sameTime(known->second.changed, st.st_mtim)) return lookUp(known->second, name);
    all.byFolder.erase(known);
  }
  FolderIndex index{st.st_mtim, {}};
  if (!readFolder(path, index)) return std::nullopt;
  std::optional<std::string> match = lookUp(index, name);
  if (settled(st.st_mtim)) all.byFolder.emplace(key, std::move(index));
  return match;
}

}  // namespace

PathWalk::PathWalk(std::string_view nativePath) : written_(nativePath) {
  size_t start = 0;
  while (start < written_.size() && written_[start] == '/') ++start;
  moveTo(start);
  resolved_.assign(written_.substr(0, start));
}

// The next name starts past the "/"s after the folder (kept as written in
// what is found: "a//b" stays so).
void PathWalk::moveTo(size_t end) {
  end_ = end;
  nameStart_ = written_.find_first_not_of('/', end);
  if (nameStart_ == std::string_view::npos) nameStart_ = written_.size();
  nameEnd_ = std::min(written_.find('/', nameStart_), written_.size());
}

bool PathWalk::folderStatus() {
  if (!statusKnown_) {
    statusKnown_ = true;
    folderExists_ = statusOf(resolved_.empty() ? "." : resolved_.c_str(), status_);
  }
  return folderExists_;
}

// A path that exists as written is taken as it stands, and so is every name
// within a folder that does; once a folder had to be repaired, nothing below
// it exists as written, so the index answers alone. "." and ".." are kept
// as they are.
std::optional<std::string> PathWalk::find(std::string_view name, bool& foundAsWritten) {
  foundAsWritten = false;
  const size_t length = nameStart_ + name.size();
  if (length >= PATH_MAX) return std::nullopt;
  std::string path = resolved_;
  path.append(written_, end_, nameStart_ - end_).append(name);
  if (asWritten_ && length < missingFrom_) {
    if (statusOf(path.c_str(), foundStatus_)) {
      foundAsWritten = true;
      return path;
    }
  }
  if (name == "." || name == "..") {
    if (asWritten_ || !exists(path)) return std::nullopt;
    return path;
  }
  if (!folderStatus()) return std::nullopt;
  std::optional<std::string> match = findIgnoringCase(resolved_.empty() ? "." : resolved_, status_, std::string(name));
  if (!match) return std::nullopt;
  path.resize(path.size() - name.size());
  return path.append(*match);
}

std::optional<std::string> PathWalk::entry(std::string_view name) {
  bool foundAsWritten;
  return find(name, foundAsWritten);
}

bool PathWalk::enter() {
  bool foundAsWritten;
  std::optional<std::string> found = find(nextName(), foundAsWritten);
  if (!found) {
    moveTo(written_.size());
    return false;
  }
  resolved_.swap(*found);
  asWritten_ = foundAsWritten;
  statusKnown_ = folderExists_ = foundAsWritten;
  if (foundAsWritten) status_ = foundStatus_;
  moveTo(nameEnd_);
  return true;
}

void PathWalk::startAfterMiss() {
  missingFrom_ = written_.size();
  const size_t cut = written_.rfind('/');
  if (cut == std::string_view::npos) return;
  size_t folderEnd = cut;
  while (folderEnd > 0 && written_[folderEnd - 1] == '/') --folderEnd;
  if (folderEnd == 0) return;
  const std::string folder(written_.substr(0, folderEnd));
  if (!statusOf(folder.c_str(), status_)) {
    missingFrom_ = folderEnd;
    return;
  }
  statusKnown_ = folderExists_ = true;
  resolved_ = folder;
  moveTo(folderEnd);
}

// No path of PATH_MAX bytes or more names anything the system will open, so
// none is repaired. A path missing as written is repaired from the folder of
// its last name when that exists (a name missing from a folder on disk, as a
// define file naming absent files makes them by the thousand, costs two
// looks-ups of the system), else folder by folder from its start, which
// ends at the first folder found in no case: a path of thousands of missing
// folders costs a few.
std::optional<std::string> resolveExisting(const std::string& nativePath) {
  if (nativePath.empty() || nativePath.size() >= PATH_MAX) return std::nullopt;
  if (exists(nativePath)) return nativePath;
  size_t end = nativePath.size();
  while (end > 1 && nativePath[end - 1] == '/') --end;
  if (end < nativePath.size()) return resolveExisting(nativePath.substr(0, end));
  PathWalk walk(nativePath);
  walk.startAfterMiss();
  while (walk.nextIsFolder())
    if (!walk.enter()) return std::nullopt;
  return walk.entry(walk.nextName());
}

uint64_t pathLookupsMade() { return lookupsMade; }

std::optional<std::string> resolveSjisPath(std::string_view sjisPath) {
  return resolveExisting(toNativePath(sjisPath));
}

}  // namespace pitvane::platform
