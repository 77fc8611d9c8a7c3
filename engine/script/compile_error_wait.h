// Waiting for the user to fix a script that does not compile.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/core/value.h"

namespace pitvane::engine {

// A script file's last write time and size, or nothing while it is missing.
struct ScriptFileStamp {
  std::filesystem::file_time_type written;
  std::uintmax_t size;
  bool operator==(const ScriptFileStamp&) const = default;
};

class CompileErrorWait {
 public:
  // Made before each compile of `path`: the stamp is the file as the
  // compile reads it, so a fix saved at any moment after that (even while
  // the error is being printed) ends the wait.
  explicit CompileErrorWait(std::string path);

  // With a display: an OK-only message box showing the compile error,
  // closed by the user once the file is fixed. Without one (a terminal, CI)
  // the error is already on standard error, and this waits until the file
  // differs from the stamp, ending the program if it is asked to quit
  // meanwhile: a SIGINT or SIGTERM once the platform has started (status
  // 128 + the signal, as before the platform starts), or a closed window
  // (status 0). Either way the stamp is then taken again, for the next
  // compile.
  void waitForFix(const ScriptValue& compileError);

 private:
  std::string path_;
  std::optional<ScriptFileStamp> stamp_;
};

}  // namespace pitvane::engine
