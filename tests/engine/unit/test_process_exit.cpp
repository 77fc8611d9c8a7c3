// The engine's fatal data error: the file and the problem on standard error,
// exit code 1.
#include <gtest/gtest.h>

#include "engine/process_exit.h"

namespace {

TEST(ProcessExit, DataErrorNamesTheFileAndEndsWithCodeOne) {
  EXPECT_EXIT(pitvane::engine::endWithDataError("data/actor/hero/code/preset.act", "unknown step class \"Foo\""),
              testing::ExitedWithCode(1), "^data/actor/hero/code/preset.act: unknown step class \"Foo\"\n$");
}

}  // namespace

namespace {

struct Ended {
  std::string file, problem;
};

[[noreturn]] void throwEnded(const std::string& file, const std::string& problem) { throw Ended{file, problem}; }

void returnQuietly(const std::string&, const std::string&) {}

// A handler that throws sees the error in-process, and nothing is printed;
// removing it restores the exit.
TEST(ProcessExit, AnInstalledHandlerTakesTheDataErrorInProcess) {
  using pitvane::engine::setDataErrorHandler;
  ASSERT_EQ(setDataErrorHandler(throwEnded), nullptr);
  testing::internal::CaptureStderr();
  try {
    pitvane::engine::endWithDataError("data/map/a/map.json", "missing \"layers\"");
    ADD_FAILURE() << "the handler did not take the error";
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.file, "data/map/a/map.json");
    EXPECT_EQ(ended.problem, "missing \"layers\"");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(setDataErrorHandler(nullptr), throwEnded);
}

// A handler that returns cannot keep the program running on bad data.
TEST(ProcessExit, AHandlerThatReturnsStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        pitvane::engine::setDataErrorHandler(returnQuietly);
        pitvane::engine::endWithDataError("data/bgm/define.txt", "loop point \"x\" is not an integer");
      },
      testing::ExitedWithCode(1), "^data/bgm/define.txt: loop point \"x\" is not an integer\n$");
}

}  // namespace
