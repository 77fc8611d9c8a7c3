// Spawning the program with its standard error on a pipe, and reading it.
#include "tests/engine/program/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace pitvane::test {

namespace fs = std::filesystem;

namespace {

// The program finds its game folder beside itself.
void placeProgram(const fs::path& target) {
  std::error_code linkError;
  fs::create_hard_link(PITVANE_PROGRAM, target, linkError);
  if (linkError) fs::copy_file(PITVANE_PROGRAM, target, fs::copy_options::overwrite_existing);
}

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
  placeProgram(folder_ / "pitvane");
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  errorPipe_ = pipeEnds[0];
  std::string out = (folder_ / "out.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  std::vector<std::string> environment = childEnvironment();
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char name[] = "pitvane";
  char* argv[] = {name, nullptr};
  std::string program = (folder_ / "pitvane").string();
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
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
