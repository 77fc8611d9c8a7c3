#include "runtime/host/host_path.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <vector>

#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"

namespace xylo {

namespace {

bool is_sjis_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Both code page 932 and UTF-8 keep ASCII as it is, so pure ASCII (most paths)
// skips iconv. An unconvertible byte is copied through and conversion goes on
// after it: a best effort beats losing the whole name.
std::string convert(const char* to, const char* from, std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // One code page 932 byte becomes at most three UTF-8 bytes; the other way
  // never grows. Raw copies are one byte for one byte.
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* write = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(converter, &in, &in_left, &write, &out_left) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    *write++ = *in++;
    --in_left;
    --out_left;
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  iconv_close(converter);
  return out;
}

bool entry_exists(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

// Memory for the indexes: runtime memory, as for every record of the host
// libraries.
template <class T>
struct RuntimeMemoryAllocator {
  using value_type = T;
  RuntimeMemoryAllocator() = default;
  template <class U>
  RuntimeMemoryAllocator(const RuntimeMemoryAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(runtime_alloc(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) { runtime_free(block, count * sizeof(T)); }
  template <class U>
  bool operator==(const RuntimeMemoryAllocator<U>&) const {
    return true;
  }
};

template <class T>
using RuntimeVector = std::vector<T, RuntimeMemoryAllocator<T>>;

unsigned char fold_ascii_case(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Case is folded on the UTF-8 names, where every byte of a multi-byte
// character is 0x80 or above; in Shift_JIS a trail byte can look like an
// ASCII letter. Negative, zero or positive as `a` orders before, with or
// after `b` once ASCII capitals are made small.
int compare_ignoring_case(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = fold_ascii_case(a[i]), y = fold_ascii_case(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The names of one folder as it was when it last changed (`changed`). Each
// name ends in a NUL in `names`; `order` holds where each starts, sorted
// ignoring case and then bytewise, so that of the names equal ignoring case
// the first is the bytewise smallest: the one chosen whatever order the
// folder lists them in.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
  RuntimeVector<char> names;
  RuntimeVector<std::size_t> order;

  std::string_view name_at(std::size_t start) const { return names.data() + start; }

  bool find(std::string_view name, std::string& found) const {
    auto first = std::lower_bound(order.begin(), order.end(), name, [this](std::size_t start, std::string_view wanted) {
      return compare_ignoring_case(name_at(start), wanted) < 0;
    });
    if (first == order.end() || compare_ignoring_case(name_at(*first), name) != 0) return false;
    found.assign(name_at(*first));
    return true;
  }
};

}  // namespace

// The folders indexed so far, the one looked up last first. Their room is
// taken once, so keeping an index never allocates: an allocation may run
// finalisers that resolve paths themselves, and nothing here is held across
// one.
struct HostFolders {
  HostFolders() { recent.reserve(MAX_INDEXED_FOLDERS); }
  RuntimeVector<FolderIndex> recent;
};

namespace {

HostFolders& host_folders() {
  if (!runtime().host_folders) {
    HostFolders* made = runtime_new<HostFolders>();
    if (runtime().host_folders)
      runtime_delete(made);  // one made meanwhile, while this one allocated
    else
      runtime().host_folders = made;
  }
  return *runtime().host_folders;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// An index stands for its folder while the folder's change time is the one
// it was built at, and that time lies over a second before the index was
// built: a change within the same tick of the file system's clock would
// otherwise go unseen. A folder changed so recently is read each time.
bool settled(const timespec& changed) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec > changed.tv_sec + 1;
}

bool read_folder(const std::string& path, const struct stat& info, FolderIndex& index) {
  DIR* listing = opendir(path.empty() ? "." : path.c_str());
  if (!listing) return false;
  index.device = info.st_dev;
  index.inode = info.st_ino;
  index.changed = info.st_mtim;
  while (dirent* entry = readdir(listing)) {
    const std::size_t length = std::strlen(entry->d_name);
    index.order.push_back(index.names.size());
    index.names.insert(index.names.end(), entry->d_name, entry->d_name + length + 1);
  }
  closedir(listing);
  // Kept indexes take the room their names need, not what growth left.
  index.names.shrink_to_fit();
  index.order.shrink_to_fit();
  std::sort(index.order.begin(), index.order.end(), [&index](std::size_t a, std::size_t b) {
    const int order = compare_ignoring_case(index.name_at(a), index.name_at(b));
    return order != 0 ? order < 0 : index.name_at(a) < index.name_at(b);
  });
  return true;
}

// Puts a fresh index first, in place of an older one of its folder or else
// of the one looked up longest ago.
void keep(FolderIndex&& index) {
  RuntimeVector<FolderIndex>& recent = host_folders().recent;
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->device == index.device && it->inode == index.inode) {
      recent.erase(it);
      break;
    }
  }
  if (recent.size() == MAX_INDEXED_FOLDERS) recent.pop_back();
  recent.insert(recent.begin(), std::move(index));
}

// The bytewise smallest entry of the folder at `path` (`info` its status)
// whose name equals `name` ignoring ASCII case, looked up in the folder's
// index: the folder is read only when it has none or changed since.
bool find_ignoring_case(const std::string& path, const struct stat& info, std::string_view name, std::string& found) {
  RuntimeVector<FolderIndex>& recent = host_folders().recent;
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->device != info.st_dev || it->inode != info.st_ino) continue;
    if (!same_time(it->changed, info.st_mtim)) {
      recent.erase(it);
      break;
    }
    std::rotate(recent.begin(), it, it + 1);
    return recent.front().find(name, found);
  }
  FolderIndex index;
  if (!read_folder(path, info, index)) return false;
  const bool any = index.find(name, found);
  if (settled(info.st_mtim)) keep(std::move(index));
  return any;
}

// What is known of the folder the walk stands in: its status, that it
// cannot be listed (it is no folder, or a link to nothing), or not yet.
struct FolderStatus {
  enum { unknown, known, unlistable } state = unknown;
  struct stat info {};
};

// Whether `path` exists (its final link not followed), with the status of
// what it names when that can be had.
bool look_at(const char* path, FolderStatus& status) {
  if (stat(path, &status.info) == 0) {
    status.state = S_ISDIR(status.info.st_mode) ? FolderStatus::known : FolderStatus::unlistable;
    return true;
  }
  status.state = FolderStatus::unlistable;
  return entry_exists(path);
}

// Where the longest leading part of `path` (whole components) that exists as
// written ends, 0 when none does, found from the end: a missing name in an
// existing folder costs one look-up. `status` gets that part's status. The
// whole path is known to be missing; no part longer than the system takes
// can exist.
std::size_t existing_part(std::string path, FolderStatus& status) {
  std::size_t end = path.size();
  while (end > 0) {
    while (end > 0 && path[end - 1] != '/') --end;  // back over the last component
    while (end > 0 && path[end - 1] == '/') --end;  // and the separators before it
    if (end == 0 || end >= PATH_MAX) continue;
    const char kept = path[end];
    path[end] = '\0';
    const bool exists = look_at(path.c_str(), status);
    path[end] = kept;
    if (exists) return end;
  }
  status.state = FolderStatus::unknown;
  return 0;
}

// Walks the components of an already translated path that does not exist,
// from the longest leading part that does, replacing each component that
// does not exist by a case-insensitive match in its folder. Once a component
// matches nothing, the rest stays as given.
std::string resolve_ignoring_case(const std::string& path) {
  FolderStatus folder;
  std::size_t position = existing_part(path, folder);
  std::string resolved = path.substr(0, position);
  // Nothing repaired yet: the next component, as written, is missing.
  bool as_written = true;
  while (position < path.size()) {
    while (position < path.size() && path[position] == '/') resolved += path[position++];
    if (position == path.size()) break;
    std::size_t end = path.find('/', position);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + position, end - position);
    if (!as_written) {
      std::string exact = resolved;
      exact += component;
      FolderStatus status;
      if (look_at(exact.c_str(), status)) {
        resolved = std::move(exact);
        folder = status;
        position = end;
        continue;
      }
    }
    if (folder.state == FolderStatus::unknown) look_at(resolved.empty() ? "." : resolved.c_str(), folder);
    std::string match;
    if (folder.state != FolderStatus::known || !find_ignoring_case(resolved, folder.info, component, match)) {
      resolved.append(path, position, std::string::npos);
      return resolved;
    }
    resolved += match;
    folder.state = FolderStatus::unknown;
    as_written = false;
    position = end;
  }
  return resolved;
}

}  // namespace

std::string sjis_separators_to_slashes(std::string_view path) {
  std::string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(out[i]);
    if (is_sjis_lead_byte(byte)) {
      // Skip the trail byte, but never a NUL or the end: a lone lead
      // byte is a character of its own.
      if (i + 1 < out.size() && out[i + 1] != '\0') ++i;
    } else if (byte == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

std::string cp932_to_utf8(std::string_view text) { return convert("UTF-8", "CP932", text); }

std::string utf8_to_cp932(std::string_view text) { return convert("CP932", "UTF-8", text); }

std::string host_path(std::string_view sjis_path) {
  std::string path = cp932_to_utf8(sjis_separators_to_slashes(sjis_path));
  if (path.empty() || entry_exists(path.c_str())) return path;
  return resolve_ignoring_case(path);
}

void forget_host_folders() {
  if (!g_runtime || !runtime().host_folders) return;
  runtime_delete(runtime().host_folders);
  runtime().host_folders = nullptr;
}

}  // namespace xylo
