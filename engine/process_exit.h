// The two ways the engine itself ends the process. Every exit goes through
// here so that standard output is flushed first (scripts print through C
// stdio) and the singletons' destructors run in reverse order of creation.
#pragma once
#include <string>

namespace pitvane::engine {

// Ends the process with `code` through the C runtime's exit.
[[noreturn]] void endProcess(int code);

// A fatal data error (a malformed archive, map, define file, an unknown
// motion): one line on standard error naming the file and the problem, then
// exit code 1.
[[noreturn]] void endWithDataError(const std::string& file, const std::string& problem);

// Called by endWithDataError, when installed, before anything is printed.
// Fuzz targets and tests install one that throws, so that the fatal path can
// be followed in-process; a handler that returns lets the process end as
// usual. The running program installs none and pays one test of a pointer.
using DataErrorHandler = void (*)(const std::string& file, const std::string& problem);

// Installs `handler` (nullptr removes it) and returns the one it replaces.
DataErrorHandler setDataErrorHandler(DataErrorHandler handler);

}  // namespace pitvane::engine
