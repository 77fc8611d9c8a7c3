#include "platform/files/path.h"

#include <dirent.h>
#include <sys/stat.h>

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

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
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

// `path`, which does not exist as written, as found on disk: its folder as
// written when that exists (else repaired alike), then its last name looked
// up in the folder's index ignoring case. The one status of the folder both
// shows that it exists and checks its index, so a missing name costs two
// look-ups of the system whatever the depth. Empty names ("a//b"), "." and
// ".." are kept as they are.
std::optional<std::string> repairCase(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  if (end < path.size()) return resolveExisting(path.substr(0, end));
  const size_t cut = path.rfind('/');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // The folder as on disk, and what stands before the name in the result.
  std::string folder(1, '.'), prefix;
  if (cut != std::string::npos) {
    size_t parentEnd = cut;
    while (parentEnd > 0 && path[parentEnd - 1] == '/') --parentEnd;
    if (parentEnd == 0) {
      folder.assign(1, '/');
    } else {
      std::optional<std::string> parent = resolveExisting(path.substr(0, parentEnd));
      if (!parent) return std::nullopt;
      folder.swap(*parent);
      prefix = folder;
    }
    prefix.append(path, parentEnd, cut + 1 - parentEnd);
  }
  if (name == "." || name == "..") return exists(prefix + name) ? std::optional(prefix + name) : std::nullopt;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return std::nullopt;
  std::optional<std::string> match = findIgnoringCase(folder, st, name);
  if (!match) return std::nullopt;
  return prefix + *match;
}

}  // namespace

// No path of PATH_MAX bytes or more names anything the system will open,
// so none is repaired: that also bounds the repair's recursion, one level
// per missing folder, which a script's path of many thousand components
// would otherwise take past the stack.
std::optional<std::string> resolveExisting(const std::string& nativePath) {
  if (nativePath.empty() || nativePath.size() >= PATH_MAX) return std::nullopt;
  if (exists(nativePath)) return nativePath;
  return repairCase(nativePath);
}

std::optional<std::string> resolveSjisPath(std::string_view sjisPath) {
  return resolveExisting(toNativePath(sjisPath));
}

}  // namespace pitvane::platform
