#include "platform/error.h"

#include <atomic>
#include <cstdio>

namespace pitvane::platform {

namespace {
thread_local std::string lastMessage;
std::atomic<bool> echoToStderr{false};
}  // namespace

const std::string& lastError() { return lastMessage; }

void clearLastError() { lastMessage.clear(); }

void setErrorOutput(bool toStandardError) { echoToStderr = toStandardError; }

namespace detail {
int fail(int result, std::string message) {
  lastMessage = std::move(message);
  if (echoToStderr) std::fprintf(stderr, "pitvane platform: %s\n", lastMessage.c_str());
  return result;
}
}  // namespace detail

}  // namespace pitvane::platform
