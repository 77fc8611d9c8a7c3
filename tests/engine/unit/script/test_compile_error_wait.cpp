// The compile-error wait without a display: it ends once the script differs
// from what the compile read, including a fix saved before the wait began
// (while the error was still being printed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "engine/script/compile_error_wait.h"
#include "tests/time_limit.h"

namespace {

namespace fs = std::filesystem;
using pitvane::engine::CompileErrorWait;

class CompileErrorWaitTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // no message box: the file is watched
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& text) { std::ofstream(script_, std::ios::binary) << text; }

  // Waits on a thread of its own, so that a wait that never ends fails the
  // test at the limit instead of hanging it.
  bool waitEnds(std::shared_ptr<CompileErrorWait> wait) {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([wait, ended] {
      wait->waitForFix(ScriptValue());
      ended->set_value();
    }).detach();
    return done.wait_for(pitvane::test::scaled(std::chrono::seconds(10))) == std::future_status::ready;
  }

  fs::path folder_ = fs::temp_directory_path() / ("pitvane_compile_wait_" + std::to_string(::getpid()));
  fs::path script_ = folder_ / "start.xylo";
};

TEST_F(CompileErrorWaitTest, AFixSavedBeforeTheWaitBeganEndsIt) {
  write("init: fun(m) {\n");
  auto wait = std::make_shared<CompileErrorWait>(script_.string());
  write("init: fun(m) {}\npassive: fun(m) {}\n");
  EXPECT_TRUE(waitEnds(wait));
}

TEST_F(CompileErrorWaitTest, AScriptThatReturnsAfterBeingGoneEndsIt) {
  auto wait = std::make_shared<CompileErrorWait>(script_.string());
  write("init: fun(m) {}\n");
  EXPECT_TRUE(waitEnds(wait));
}

}  // namespace
