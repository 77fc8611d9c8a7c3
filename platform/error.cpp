#include "platform/error.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace pitvane::platform {

namespace {
// A plain array, not a std::string: a thread's objects with destructors are
// destroyed before the program's static destructors run, and those (a map
// deleting its graphs at exit, say) may still report a failure. An array
// needs no destruction, so every point of the program's life can write it.
constexpr size_t kMessageCapacity = 4096;
thread_local char lastMessage[kMessageCapacity];
std::atomic<bool> echoToStderr{false};
}  // namespace

// A copy, so that the caller's text cannot change under it with the next failure.
std::string lastError() { return lastMessage; }

void clearLastError() { lastMessage[0] = '\0'; }

void setErrorOutput(bool toStandardError) { echoToStderr = toStandardError; }

namespace detail {
// A message longer than the store keeps its start, which names the call and
// the file.
int fail(int result, const std::string& message) {
  size_t length = std::min(message.size(), kMessageCapacity - 1);
  std::memcpy(lastMessage, message.data(), length);
  lastMessage[length] = '\0';
  if (echoToStderr) std::fprintf(stderr, "pitvane platform: %s\n", lastMessage);
  return result;
}
}  // namespace detail

}  // namespace pitvane::platform
