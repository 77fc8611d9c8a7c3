#include "platform/files/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/files/sjis.h"

namespace pitvane::platform {

std::string toNativePath(std::string_view sjisPath) {
  std::string slashed(sjisPath);
  for (size_t i = 0; i < slashed.size(); ++i) {
    if (isSjisLeadByte(static_cast<unsigned char>(slashed[i]))) {
      if (i + 1 < slashed.size() && slashed[i + 1] != '\0') ++i;  // its trail byte, even a 0x5C
    } else if (slashed[i] == '\\') {
      slashed[i] = '/';
    }
  }
  return sjisNameToUtf8(slashed);
}

namespace {

bool statusOf(const char* path, struct stat& st) { return stat(path, &st) == 0; }

bool exists(const std::string& path) {
  struct stat st;
  return statusOf(path.c_str(), st);
}

// Only ASCII capitals fold: every other byte of a UTF-8 name is part of a
// character whose case is not ours to judge.
unsigned char foldedByte(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

std::string foldAsciiCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = char(foldedByte(c));
  return lower;
}

namespace {

// Case is folded on the UTF-8 names, where every byte of a multi-byte
// character is 0x80 or above (in Shift_JIS a trail byte can look like an
// ASCII letter). Negative, zero or positive as `a` orders before, with or
// after `b` once ASCII capitals are made small.
int compareIgnoringCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = foldedByte(a[i]), y = foldedByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The names of one folder (by device and inode: the same folder whatever
// path reaches it) as it was when it last changed (`changed`; `touched`, its
// status time, tells a folder made anew under a freed inode), sorted ignoring
// case and then bytewise (std::string orders bytes unsigned), so that of the
// names equal ignoring case the first is the bytewise smallest.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{}, touched{};
  std::vector<std::string> names;

  // `name` itself when the folder holds it, else the smallest name equal to
  // it ignoring case.
  std::optional<std::string> find(std::string_view name) const {
    auto first = std::lower_bound(
        names.begin(), names.end(), name,
        [](const std::string& held, std::string_view wanted) { return compareIgnoringCase(held, wanted) < 0; });
    auto it = first;
    for (; it != names.end() && compareIgnoringCase(*it, name) == 0; ++it)
      if (*it == name) return *it;
    if (it == first) return std::nullopt;
    return *first;
  }
};

// The folders indexed so far, the one looked up last first. Lookups of names
// that differ in case (or are missing, as a define file naming absent files
// makes them by the thousand) cost a search instead of reading the folder
// again. Sound streaming may resolve paths from another thread.
struct FolderIndexes {
  FolderIndexes() { recent.reserve(kMaxIndexedFolders); }
  std::mutex lock;
  std::vector<FolderIndex> recent;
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
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) index.names.emplace_back(entry->d_name);
  closedir(dir);
  index.names.shrink_to_fit();
  std::sort(index.names.begin(), index.names.end(), [](const std::string& a, const std::string& b) {
    const int order = compareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  return true;
}

// Puts a fresh index first, in place of the one looked up longest ago when
// all the room is taken.
void keep(std::vector<FolderIndex>& recent, FolderIndex&& index) {
  if (recent.size() == kMaxIndexedFolders) recent.pop_back();
  recent.insert(recent.begin(), std::move(index));
}

// The entry of the folder at `path` (as on disk; `st` its status) named
// `name` in some letter case (FolderIndex::find), looked up in the folder's
// index: the folder is read only when it has none or changed since.
std::optional<std::string> findIgnoringCase(const std::string& path, const struct stat& st, const std::string& name) {
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  FolderIndexes& all = indexes();
  std::lock_guard guard(all.lock);
  for (auto it = all.recent.begin(); it != all.recent.end(); ++it) {
    if (it->device != st.st_dev || it->inode != st.st_ino) continue;
    if (!sameTime(it->changed, st.st_mtim) || !sameTime(it->touched, st.st_ctim)) {
      all.recent.erase(it);
      break;
    }
    std::rotate(all.recent.begin(), it, it + 1);
    return all.recent.front().find(name);
  }
  FolderIndex index{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, {}};
  if (!readFolder(path, index)) return std::nullopt;
  std::optional<std::string> match = index.find(name);
  if (settled(st.st_mtim)) keep(all.recent, std::move(index));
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
  if (!found) return false;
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

namespace {

// The walk over a path (no "/" at its end) missing as written: the entry it
// names in some letter case, or with `keepRest` what was found and the rest
// as written. A path missing as written is repaired from the folder of its
// last name when that exists (a name missing from a folder on disk, as a
// define file naming absent files makes them by the thousand, costs two
// look-ups of the system), else folder by folder from its start, which
// stops at the first folder found in no case: a path of thousands of
// missing folders costs a few.
std::optional<std::string> repair(const std::string& path, bool keepRest) {
  PathWalk walk(path);
  walk.startAfterMiss();
  while (walk.nextIsFolder())
    if (!walk.enter()) return keepRest ? std::optional(walk.foundThenWritten()) : std::nullopt;
  std::optional<std::string> found = walk.entry(walk.nextName());
  if (found || !keepRest) return found;
  return walk.foundThenWritten();
}

size_t endBeforeSlashes(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  return end;
}

}  // namespace

// No path of PATH_MAX bytes or more names anything the system will open, so
// none is repaired.
std::optional<std::string> resolveExisting(const std::string& nativePath) {
  if (nativePath.empty() || nativePath.size() >= PATH_MAX) return std::nullopt;
  if (exists(nativePath)) return nativePath;
  const size_t end = endBeforeSlashes(nativePath);
  if (end < nativePath.size()) return resolveExisting(nativePath.substr(0, end));
  return repair(nativePath, false);
}

std::string hostPath(std::string_view sjisPath) {
  std::string path = toNativePath(sjisPath);
  if (path.empty() || path.size() >= PATH_MAX || exists(path)) return path;
  const size_t end = endBeforeSlashes(path);
  std::string repaired = *repair(path.substr(0, end), true);
  return repaired.append(path, end, std::string::npos);
}

std::optional<std::string> resolveSjisPath(std::string_view sjisPath) {
  return resolveExisting(toNativePath(sjisPath));
}

}  // namespace pitvane::platform
