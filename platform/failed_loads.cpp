#include "platform/failed_loads.h"

namespace pitvane::platform {

// A size of -1 is a file that is gone: never the one that failed.
const std::string* FailedLoads::again(const std::string& name, int64_t size, int mode) const {
  auto found = failures_.find(name);
  if (found == failures_.end() || size < 0 || found->second.size != size || found->second.mode != mode) return nullptr;
  return &found->second.message;
}

void FailedLoads::remember(const std::string& name, int64_t size, int mode, std::string message) {
  failures_.insert_or_assign(name, Failure{size, mode, std::move(message)});
}

}  // namespace pitvane::platform
