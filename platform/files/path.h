// Engine and script paths are Shift_JIS bytes written for Windows: "\" or
// "/" as the separator and any letter case. This is the process's one path
// service: the engine's loaders, the archive search and the script runtime's
// file library (runtime/host/filesystem_lib.cpp) all turn paths into Linux
// paths here, by one rule and through one bounded set of folder indexes. It
// and sjis.* build apart from the rest of the layer (no SDL), so the runtime
// links them alone.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pitvane::platform {

// Shift_JIS path to a UTF-8 path with "/" separators. A 0x5C byte that is the
// second byte of a two-byte character is part of that character, not a "\"
// (a lead byte never takes a NUL as its second byte). Bytes that are no
// CP932 character are kept as they are (sjisNameToUtf8).
std::string toNativePath(std::string_view sjisPath);

// The existing file or folder for a native path: the path itself when it
// exists, else each name repaired in turn: a name that exists as written
// stays so, else of the names its folder holds that equal it ignoring ASCII
// letter case the bytewise smallest (of "c.wav" and "C.wav", "C.WAV" and
// "c.WAV" both find "C.wav"), whatever order the folder lists them in.
// Empty when some name matches nothing.
std::optional<std::string> resolveExisting(const std::string& nativePath);

// The Linux path to open or create for a Shift_JIS path: what
// resolveExisting finds, else the path repaired as far as its names exist
// and the rest kept as written, so a file about to be created keeps its own
// name in the folder found for it. Trailing "/"s are kept.
std::string hostPath(std::string_view sjisPath);

// The folders of one native path resolved from its start inward, each inside
// the one resolved before it, as resolveExisting resolves them: a search
// that looks into every folder of a path (the archive search) costs one step
// per folder, not a repair of the whole path per folder. The path must
// outlive the walk.
class PathWalk {
 public:
  // At the path's start: its leading "/"s, or the working folder.
  explicit PathWalk(std::string_view nativePath);

  // The next name of the path after the current folder, whether a "/"
  // follows it, and where it ends in the path.
  std::string_view nextName() const { return written_.substr(nameStart_, nameEnd_ - nameStart_); }
  bool nextIsFolder() const { return nameEnd_ < written_.size(); }
  size_t nextEnd() const { return nameEnd_; }

  // What resolveExisting finds for the path up to the next name with `name`
  // in its place.
  std::optional<std::string> entry(std::string_view name);

  // Steps into the next name; false when it names nothing (the walk then
  // stays where it was).
  bool enter();

  // The current folder as found, then the rest of the path as written.
  std::string foundThenWritten() const { return resolved_ + std::string(written_.substr(end_)); }

  // For a path missing as written: starts at the folder of its last name
  // when that folder exists as written (so a name missing from a folder on
  // disk costs that one status), else stays at the start.
  void startAfterMiss();

 private:
  std::optional<std::string> find(std::string_view name, bool& foundAsWritten);
  bool folderStatus();
  void moveTo(size_t end);

  std::string_view written_;
  size_t end_ = 0;  // the current folder's end in the path
  size_t nameStart_ = 0, nameEnd_ = 0;
  std::string resolved_;                    // the current folder as found (end_ bytes)
  bool asWritten_ = true;                   // resolved_ is the path as written
  size_t missingFrom_ = std::string::npos;  // no written prefix this long exists
  bool statusKnown_ = false, folderExists_ = false;
  struct stat status_ {};       // the current folder's, once known
  struct stat foundStatus_ {};  // that of the last name found as written
};

// Indexes of folder names are kept for this many folders, those looked up
// last: their memory follows the folders in use, not the lookups.
constexpr size_t kMaxIndexedFolders = 64;

// `name` with its ASCII capitals made small: the key under which names
// that differ only in letter case are found.
std::string foldAsciiCase(std::string_view name);

// resolveExisting(toNativePath(sjisPath)).
std::optional<std::string> resolveSjisPath(std::string_view sjisPath);

}  // namespace pitvane::platform
