#include "platform/files/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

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

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case.
std::optional<std::string> findIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::optional<std::string> resolveExisting(const std::string& nativePath) {
  if (nativePath.empty()) return std::nullopt;
  if (exists(nativePath)) return nativePath;

  // Walk the components, keeping exact matches and repairing the case of the
  // others. Empty components ("a//b") and "." are kept as they are.
  std::string resolved = nativePath[0] == '/' ? "/" : "";
  size_t pos = nativePath[0] == '/' ? 1 : 0;
  while (pos <= nativePath.size()) {
    size_t end = nativePath.find('/', pos);
    if (end == std::string::npos) end = nativePath.size();
    std::string part = nativePath.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) resolved += part + "/";
      continue;
    }
    std::string candidate = resolved + part;
    if (!exists(candidate)) {
      std::string folder = resolved.empty() ? "." : resolved;
      auto match = findIgnoringCase(folder, part);
      if (!match) return std::nullopt;
      candidate = resolved + *match;
    }
    resolved = candidate + "/";
  }
  if (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
  return exists(resolved) ? std::optional<std::string>(resolved) : std::nullopt;
}

std::optional<std::string> resolveSjisPath(std::string_view sjisPath) {
  return resolveExisting(toNativePath(sjisPath));
}

}  // namespace pitvane::platform
