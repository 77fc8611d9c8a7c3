// The compile-error wait: a message box, or watching the file.
#include "engine/script/compile_error_wait.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/process_exit.h"
#include "engine/script/script_calls.h"
#include "platform/message_box.h"
#include "platform/quit_signal.h"
#include "platform/window.h"
#include "platform/files/path.h"
#include "platform/timing.h"

namespace pitvane::engine {

namespace {

// "Compile error. Fix it before closing." in Shift_JIS.
constexpr char kCaption[] =
    "\x83\x52\x83\x93\x83\x70\x83\x43\x83\x8b\x83\x47\x83\x89\x81\x5b\x81\x42\x95\xc2\x82\xb6\x82\xe9\x91\x4f"
    "\x82\xc9\x8f\x43\x90\xb3\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

// Time and size together: an editor that writes twice within the clock's
// resolution still changes the size more often than not. A file that is
// gone has no stamp, and its return counts as a change.
std::optional<ScriptFileStamp> stampOf(const std::string& path) {
  auto resolved = platform::resolveSjisPath(path);
  if (!resolved) return std::nullopt;
  std::error_code error;
  auto written = std::filesystem::last_write_time(*resolved, error);
  if (error) return std::nullopt;
  auto size = std::filesystem::file_size(*resolved, error);
  if (error) return std::nullopt;
  return ScriptFileStamp{written, size};
}

// Between looks at the file the platform's events are pumped: once the
// platform has started it turns a terminal's SIGINT and SIGTERM into a quit,
// which (like a closed window) ends the program as the frame loop would,
// with the status the signal gives before that (128 + the signal), when the
// two signals keep their default effect.
constexpr int kLookInterval = 100;

}  // namespace

CompileErrorWait::CompileErrorWait(std::string path) : path_(std::move(path)), stamp_(stampOf(path_)) {}

void CompileErrorWait::waitForFix(const ScriptValue& compileError) {
  if (platform::canShowMessageBox()) {
    platform::showMessageBox(exceptionText(compileError).c_str(), kCaption);
  } else {
    while (stampOf(path_) == stamp_) {
      if (platform::isInitialised() && platform::processMessages() == -1) endProcess(platform::quitStatus());
      platform::sleepMilliseconds(kLookInterval);
    }
  }
  stamp_ = stampOf(path_);
}

}  // namespace pitvane::engine
