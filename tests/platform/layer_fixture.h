// A headless layer for tests: SDL's dummy video and audio drivers (the
// offscreen video driver would load EGL, whose drivers leak at unload), a
// small window, initialised before each test and shut down after it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/draw/draw.h"
#include "platform/error.h"
#include "platform/draw/graph.h"
#include "platform/window.h"

namespace pvtest {

inline void useHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

class LayerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  void SetUp() override {
    useHeadlessDrivers();
    namespace pv = pitvane::platform;
    pv::setWindowMode(true);
    ASSERT_EQ(pv::setGraphMode(kWidth, kHeight, 32, 60), 0);
    ASSERT_EQ(pv::init(), 0) << pv::lastError();
    pv::setDrawBlendMode(pv::kBlendNone, 255);
    pv::setDrawSampling(0);
  }
  void TearDown() override { pitvane::platform::shutdown(); }
};

}  // namespace pvtest
