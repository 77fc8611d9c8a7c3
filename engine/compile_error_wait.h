// Waiting for the user to fix a script that does not compile.
#pragma once
#include <string>

#include "runtime/core/value.h"

namespace pitvane::engine {

// With a display: an OK-only message box showing the compile error, closed
// by the user once the file is fixed. Without one (a terminal, CI) the error
// is already on standard error, and this waits until the file changes,
// ending the program (exit code 0) if it is asked to quit meanwhile: a
// SIGINT or SIGTERM once the platform has started, or a closed window.
void waitForCompileErrorFix(const std::string& path, const ScriptValue& compileError);

}  // namespace pitvane::engine
