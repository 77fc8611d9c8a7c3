#include "engine/load_report.h"

#include <cstdio>
#include <unordered_set>

#include "platform/error.h"

namespace pitvane::engine {

// A load retried every frame would otherwise flood the stream; the set holds
// one name for each broken file, which the game data named.
void reportBrokenAsset(const std::string& file, const std::string& reason) {
  static std::unordered_set<std::string>& reported = *new std::unordered_set<std::string>;
  if (!reported.insert(file).second) return;
  std::fprintf(stderr, "pitvane: %s\n", reason.c_str());
  std::fflush(stderr);
}

int reportIfFailed(int handle, const std::string& file) {
  if (handle == -1) reportBrokenAsset(file, platform::lastError());
  return handle;
}

}  // namespace pitvane::engine
