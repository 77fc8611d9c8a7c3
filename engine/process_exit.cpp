// Process exit: flush what scripts printed, then leave through exit() so the
// registered exit handlers and static destructors run.
#include "engine/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace pitvane::engine {

// Flushes both standard streams before exit: the exit handlers may shut the
// platform layer down, and nothing a script printed may be lost behind them.
void endProcess(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

namespace {
DataErrorHandler dataErrorHandler = nullptr;
}  // namespace

DataErrorHandler setDataErrorHandler(DataErrorHandler handler) {
  DataErrorHandler previous = dataErrorHandler;
  dataErrorHandler = handler;
  return previous;
}

// Data errors are not script errors: they go to standard error, never to the
// output a game's scripts produce, and they end the run with a fixed code.
void endWithDataError(const std::string& file, const std::string& problem) {
  if (dataErrorHandler) dataErrorHandler(file, problem);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", file.c_str(), problem.c_str());
  endProcess(1);
}

}  // namespace pitvane::engine
