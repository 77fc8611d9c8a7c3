// The program waiting, with no display, for a script on disk that does not
// compile: a terminal's SIGINT or SIGTERM must still end it. The test reads
// the program's standard error through a pipe and signals it only once the
// compile error is there, so it waits on the program's own events, never on
// a clock; the deadlines only turn a hang into a failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(60);

// One run of the real program in a game folder of its own, its standard
// error on a pipe.
class WaitingGame {
public:
  explicit WaitingGame(const std::map<std::string, std::string>& files)
      : folder_(fs::temp_directory_path() / ("pitvane-wait-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter_++))) {
    fs::remove_all(folder_);
    for (const auto& [path, text] : files) {
      fs::create_directories((folder_ / path).parent_path());
      std::ofstream(folder_ / path, std::ios::binary) << text;
    }
    std::error_code linkError;
    fs::create_hard_link(PITVANE_PROGRAM, folder_ / "pitvane", linkError);
    if (linkError) fs::copy_file(PITVANE_PROGRAM, folder_ / "pitvane");

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    errors_ = pipeEnds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** entry = environ; *entry; ++entry) {
      std::string text = *entry;
      if (text.rfind("SDL_", 0) != 0 && text.rfind("DISPLAY=", 0) != 0 && text.rfind("WAYLAND_DISPLAY=", 0) != 0)
        environment.push_back(text);
    }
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

  ~WaitingGame() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (errors_ >= 0) ::close(errors_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Reads standard error until it holds `text`; false when the program
  // closed it first or the deadline passed.
  bool errorsShow(const std::string& text) {
    while (read_.find(text) == std::string::npos)
      if (!readMore()) return false;
    return true;
  }

  void signal(int number) { ::kill(pid_, number); }

  // How the program ended: its standard error reaches its end when it exits.
  // "exit N", "signal N", or "still running" at the deadline.
  std::string ending() {
    while (readMore()) {
    }
    if (!ended_) return "still running";
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "unknown";
  }

  const std::string& errors() const { return read_; }

private:
  // One read from the pipe, waiting at most until the deadline; false at
  // the pipe's end (noted in ended_) or the deadline.
  bool readMore() {
    if (errors_ < 0 || ended_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) return false;
    pollfd wanted{errors_, POLLIN, 0};
    if (::poll(&wanted, 1, int(left)) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(errors_, buffer, sizeof buffer);
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    read_.append(buffer, std::size_t(got));
    return true;
  }

  static inline int counter_ = 0;
  fs::path folder_;
  pid_t pid_ = -1;
  int errors_ = -1;
  bool ended_ = false;
  std::string read_;
  Clock::time_point deadline_ = Clock::now() + kDeadline;
};

const char* kBroken = "init: fun(manager) {\n    println(\"never\"\n}\n";

struct WaitCase {
  const char* name;
  const char* brokenScript;
  int signalNumber;
  const char* ending;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

// Once the window is open the platform turns both signals into a quit, and
// the wait ends the program as a closed window does. The system script
// waits before the window exists, where the signals keep their usual
// effect.
const WaitCase kCases[] = {
    {"SceneScriptSigterm", "data/scene/start.xylo", SIGTERM, "exit 0"},
    {"SceneScriptSigint", "data/scene/start.xylo", SIGINT, "exit 0"},
    {"SystemScriptSigterm", "data/system/system.xylo", SIGTERM, "signal 15"},
    {"SystemScriptSigint", "data/system/system.xylo", SIGINT, "signal 2"},
};

class CompileErrorWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CompileErrorWait, EndsOnATerminalSignal) {
  const WaitCase& c = GetParam();
  std::map<std::string, std::string> files = {{"data/scene/start.xylo", "init: fun(m) {}\npassive: fun(m) {}\n"}};
  files[c.brokenScript] = kBroken;
  WaitingGame game(files);
  ASSERT_TRUE(game.errorsShow(std::string(c.brokenScript) + ":3:")) << game.errors();
  game.signal(c.signalNumber);
  EXPECT_EQ(game.ending(), c.ending) << game.errors();
}

INSTANTIATE_TEST_SUITE_P(Scripts, CompileErrorWait, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

}  // namespace
