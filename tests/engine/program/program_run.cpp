// Spawning the program with its standard error on a pipe, and reading it.
#include "tests/engine/program/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/engine/program_spawn.h"

extern char** environ;

namespace pitvane::test {

namespace fs = std::filesystem;

namespace {

// The parent's environment without a display and with the headless drivers.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> entries = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.rfind("SDL_", 0) != 0 && text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0)
      entries.push_back(text);
  }
  return entries;
}

}  // namespace

ProgramRun::ProgramRun(const fs::path& gameFolder, std::chrono::seconds limit)
    : folder_(gameFolder), deadline_(std::chrono::steady_clock::now() + limit) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  errorPipe_ = pipeEnds[0];
  pid_ = spawnGameProgram(folder_, PITVANE_PROGRAM, pipeEnds[1], childEnvironment());
  ::close(pipeEnds[1]);
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (errorPipe_ >= 0) ::close(errorPipe_);
}

bool ProgramRun::errorsShow(const std::string& text) {
  while (errors_.find(text) == std::string::npos)
    if (!readMore()) return false;
  return true;
}

void ProgramRun::signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

// The pipe's end comes when the program has exited (nothing else holds its
// write end), so the wait for the status that follows is short.
std::string ProgramRun::ending() {
  while (readMore()) {
  }
  if (!ended_ || pid_ <= 0) return "still running";
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "unknown";
}

std::string ProgramRun::output() const {
  std::ifstream in(folder_ / "out.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ProgramRun::readMore() {
  if (errorPipe_ < 0 || ended_) return false;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd wanted{errorPipe_, POLLIN, 0};
  if (::poll(&wanted, 1, int(left.count())) <= 0) return false;
  char buffer[4096];
  ssize_t got = ::read(errorPipe_, buffer, sizeof buffer);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  errors_.append(buffer, std::size_t(got));
  return true;
}

}  // namespace pitvane::test
