// Spawning, waiting for and cleaning up after one program instance.
#include "tests/engine/net_program/game_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/engine/program_spawn.h"

extern char** environ;

namespace pitvane::test {

namespace fs = std::filesystem;

namespace {

// Folders are unique per process and instance, also across threads.
fs::path newFolder() {
  static std::atomic<int> counter{0};
  return fs::temp_directory_path() / ("pitvane-net-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// The parent's environment with the headless drivers set.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("SDL_AUDIODRIVER=", 0) != 0) entries.push_back(text);
  }
  entries.push_back("SDL_VIDEODRIVER=dummy");
  entries.push_back("SDL_AUDIODRIVER=dummy");
  return entries;
}

}  // namespace

GameRun::GameRun(const GameFiles& files) : folder_(newFolder()) {
  fs::remove_all(folder_);
  for (const auto& [path, text] : files) {
    fs::create_directories((folder_ / path).parent_path());
    std::ofstream(folder_ / path, std::ios::binary) << text;
  }
  pid_ = spawnGameProgram(folder_, PITVANE_TEST_PROGRAM, -1, childEnvironment());
  if (pid_ < 0) startError_ = errno;
}

GameRun::~GameRun() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool GameRun::hasEnded() {
  if (pid_ <= 0) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
  return true;
}

namespace {

// The first line of a /proc file, empty when it cannot be read.
std::string firstLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Each thread of a running process: its name, its state and where in the
// kernel it waits, so that a run that hangs says where.
std::string threadStates(pid_t pid) {
  std::string states;
  std::error_code unreadable;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", unreadable)) {
    std::string stat = firstLine(task.path() / "stat");
    std::size_t close = stat.rfind(')');
    char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    states += "\n  " + firstLine(task.path() / "comm") + " " + state + " " + firstLine(task.path() / "wchan");
  }
  return states;
}

}  // namespace

std::string GameRun::ending() {
  if (startError_) return std::string("could not start: ") + std::strerror(startError_);
  if (!hasEnded()) return "still running; its threads:" + threadStates(pid_);
  if (signal_) return std::string("ended by signal ") + std::to_string(signal_) + " (" + strsignal(signal_) + ")";
  return "exited with " + std::to_string(status_);
}

int GameRun::wait(std::chrono::steady_clock::time_point deadline) {
  while (!hasEnded()) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

std::string GameRun::file(const char* name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// The inodes of sockets listening on the port, from the kernel's table.
std::vector<std::string> listeningInodes(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  std::vector<std::string> inodes;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    bool onPort = local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0;
    if (onPort && state == "0A") inodes.push_back(inode);
  }
  return inodes;
}

}  // namespace

// A connect retried against a free port in the ephemeral range can meet
// itself, so an instance connects only once the other listens; and only to
// a listener that is that instance's own socket.
bool GameRun::listensOn(int port) const {
  if (pid_ <= 0) return false;
  std::vector<std::string> inodes = listeningInodes(port);
  if (inodes.empty()) return false;
  // The program may end while its descriptors are listed.
  try {
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd")) {
      std::error_code unreadable;
      std::string target = fs::read_symlink(entry.path(), unreadable).string();
      for (const std::string& inode : inodes)
        if (target == "socket:[" + inode + "]") return true;
    }
  } catch (const fs::filesystem_error&) {
  }
  return false;
}

bool waitUntilListening(GameRun& run, int port, std::chrono::steady_clock::time_point deadline) {
  while (!run.listensOn(port)) {
    if (run.hasEnded() || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool lostItsPort(GameRun& run) {
  return run.wait(std::chrono::seconds(20)) == 1 && run.errors().find("cannot accept") != std::string::npos;
}

}  // namespace pitvane::test
