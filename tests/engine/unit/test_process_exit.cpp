// The engine's fatal data error: the file and the problem on standard error,
// exit code 1.
#include <gtest/gtest.h>

#include "engine/process_exit.h"

namespace {

TEST(ProcessExit, DataErrorNamesTheFileAndEndsWithCodeOne) {
  EXPECT_EXIT(pitvane::engine::endWithDataError("data/actor/hero/code/preset.act", "unknown step class \"Foo\""),
              testing::ExitedWithCode(1),
              "^data/actor/hero/code/preset.act: unknown step class \"Foo\"\n$");
}

}  // namespace
