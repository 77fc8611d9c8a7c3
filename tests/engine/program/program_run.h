// One run of the real program (pitvane) in a game folder that a test has
// prepared, under SDL's dummy drivers and with no display. Its standard
// output goes to "out.txt" in the folder; its standard error comes through
// a pipe, so a test can wait for what the program reports and act on it
// without sleeping. Every wait ends at one deadline, which only turns a
// hang into a failure.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace pitvane::test {

class ProgramRun {
 public:
  explicit ProgramRun(const std::filesystem::path& gameFolder, std::chrono::seconds limit = std::chrono::seconds(120));
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Reads standard error until it holds `text`; false when the program
  // closed it first or the deadline passed.
  bool errorsShow(const std::string& text);
  void signal(int number);
  // How the program ended, once its standard error reached its end: "exit N",
  // "signal N", or "still running" at the deadline.
  std::string ending();
  const std::string& errors() const { return errors_; }
  std::string output() const;

 private:
  bool readMore();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int errorPipe_ = -1;
  bool ended_ = false;
  std::string errors_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace pitvane::test
