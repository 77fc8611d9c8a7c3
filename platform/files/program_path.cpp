/*
 * Finds the running program's path through the /proc/self/exe link and derives its folder from it.
 * It changes the working directory either to a Shift_JIS path, resolved through the path service,
 * or to that folder. Each failure is recorded through detail::fail and returns -1.
 */
#include "platform/files/program_path.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/files/path.h"

namespace pitvane::platform {

std::string programPath() {
  std::vector<char> buffer(256);
  for (;;) {
    // readlink neither terminates nor reports a cut, so a result that fills the buffer may be cut
    // short: the buffer doubles (256, 512, ...) until the link fits with a byte to spare.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

int getProgramPath(char* buffer, int size) {
  std::string path = programPath();
  if (!buffer || size <= 0 || path.empty()) return 0;
  int n = std::min(static_cast<int>(path.size()), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return n;
}

std::string programFolder() {
  std::string path = programPath();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // A program at "/x" has its slash at 0 and so gets "/" rather than an empty folder.
  return slash == 0 ? "/" : path.substr(0, slash);
}

int setWorkingDirectory(const char* path) {
  auto native = path ? resolveSjisPath(path) : std::nullopt;
  if (!native || chdir(native->c_str()) != 0) {
    return detail::fail(-1, std::string("working directory: cannot change to ") + (path ? toNativePath(path) : ""));
  }
  return 0;
}

int setWorkingDirectoryToProgramFolder() {
  std::string folder = programFolder();
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    return detail::fail(-1, "working directory: cannot change to the program's folder " + folder);
  }
  return 0;
}

}  // namespace pitvane::platform
