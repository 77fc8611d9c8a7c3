// Broken assets are named on standard error once per file, however often
// the game asks for them.
#include <gtest/gtest.h>

#include "engine/load_report.h"
#include "platform/draw/graph.h"

namespace {

TEST(LoadReport, EachBrokenFileIsNamedOnce) {
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(pitvane::engine::reportIfFailed(pitvane::platform::loadGraph("no/such/once.png"), "no/such/once.png"),
              -1);
    pitvane::engine::reportBrokenAsset("other.wav", "sound load: other.wav: WAV: truncated sample data");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pitvane: graph load: file no/such/once.png: not found\n"
            "pitvane: sound load: other.wav: WAV: truncated sample data\n");
}

}  // namespace
