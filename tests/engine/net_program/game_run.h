// One instance of the test program (pitvane-test) in a game folder of its
// own, started with posix_spawn so that tests may start instances from
// several threads at once (nothing runs in the child between fork and exec).
// Standard output and error go to out.txt and err.txt in the folder; the
// folder is removed with the run.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "tests/time_limit.h"

namespace pitvane::test {

// The files of a game folder, by path relative to it.
using GameFiles = std::map<std::string, std::string>;

class GameRun {
 public:
  explicit GameRun(const GameFiles& files);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // The exit status, or -1 when the program had to be killed at the
  // deadline (or died by a signal). A limit is a base figure, scaled.
  int wait(std::chrono::steady_clock::time_point deadline);
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait(std::chrono::steady_clock::now() + scaled(limit));
  }
  // True once the program has ended (its status is then kept for wait).
  bool hasEnded();
  // How the program ended, for a failure's message: its exit status, the
  // signal that ended it, why it could not start, or that it still runs.
  std::string ending();
  // A file the run wrote, empty when missing.
  std::string file(const char* name) const;
  std::string output() const { return file("out.txt"); }
  std::string errors() const { return file("err.txt"); }
  // True while the program runs and holds a socket listening on `port`.
  bool listensOn(int port) const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int status_ = -1;
  int signal_ = 0;      // the signal that ended it, if one did
  int startError_ = 0;  // errno of a failed start
};

// Waits until `run` itself listens on `port` (another process may hold a
// port probed free a moment ago, and a peer must not be sent to it): true
// then; false when the run ended first or the deadline passed.
bool waitUntilListening(GameRun& run, int port, std::chrono::steady_clock::time_point deadline);

// True when `run` ended because its port could not be bound: a port probed
// free was taken by another test before the program bound it.
bool lostItsPort(GameRun& run);

}  // namespace pitvane::test
