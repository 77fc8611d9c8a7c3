// Failures of the platform layer: every call that fails returns its failure
// value (-1, or 0 for a file open) and leaves a message naming the file or
// handle here, so the engine can show it without the layer printing by itself.
#pragma once
#include <string>

namespace pitvane::platform {

// The message of the most recent failure on the calling thread ("" if none).
std::string lastError();
void clearLastError();

// Also write each failure message to standard error (off by default: the
// engine's standard streams carry only its own texts).
void setErrorOutput(bool toStandardError);

namespace detail {
// Records a failure and returns `result`, so call sites read `return fail(-1, ...)`.
int fail(int result, const std::string& message);
}  // namespace detail

}  // namespace pitvane::platform
