// Start-up settings, initialisation, the message pump, the frame, and the
// operating-system services (message box, timers, program path).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fixtures.h"
#include "layer_fixture.h"
#include "platform/message_box.h"
#include "platform/files/program_path.h"
#include "platform/timing.h"

namespace pv = pitvane::platform;

// The unknown video driver makes init fail, and processMessages and present must then also return
// -1 while nothing is initialised; the setenv stays in force for every later test in the process,
// so the last line calls useHeadlessDrivers again.
TEST(Window, InitFailsWithMinusOneWithoutVideo) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_EQ(pv::init(), -1);
  EXPECT_FALSE(pv::isInitialised());
  EXPECT_FALSE(pv::lastError().empty());
  EXPECT_EQ(pv::processMessages(), -1);
  EXPECT_EQ(pv::present(), -1);
  pvtest::useHeadlessDrivers();
}

TEST(Window, StartUpSettingsThenFrames) {
  pvtest::useHeadlessDrivers();
  pv::setWindowIconResource(101);
  pv::setWindowTitle("\x83\x65\x83\x58\x83\x67");  // "テスト" in Shift_JIS
  pv::setLogOutput(false);
  pv::setWaitVSync(true);
  pv::setRunWhenInactive(true);
  pv::setWindowResizable(false);
  pv::setKeepFpuPrecision(true);
  pv::setAllowMultipleInstances(true);
  // The 16-bit request is refused with -1, and the 32-bit request after it must still succeed.
  EXPECT_EQ(pv::setGraphMode(800, 600, 16, 60), -1);
  ASSERT_EQ(pv::setGraphMode(320, 240, 32, 60), 0);
  pv::setWindowMode(true);
  ASSERT_EQ(pv::init(), 0) << pv::lastError();
  EXPECT_TRUE(pv::isInitialised());

  int w = 0, h = 0;
  ASSERT_NE(pv::backScreenPixels(&w, &h), nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  EXPECT_EQ(pv::setDrawScreenBack(), 0);
  pv::setBackgroundColour(0, 128, 128);
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(pv::processMessages(), 0);
    ASSERT_EQ(pv::clearDrawScreen(), 0);
    ASSERT_EQ(pv::present(), 0);
  }
  // The background 0,128,128 reads back as 0xFF008080: FF in the top byte, then 00, 80 (128) and
  // 80 (128). (319,239) is the last pixel inside 320x240, and (320,0), one past the width, reads
  // 0.
  EXPECT_EQ(pv::backScreenPixel(0, 0), 0xFF008080u);
  EXPECT_EQ(pv::backScreenPixel(319, 239), 0xFF008080u);
  EXPECT_EQ(pv::backScreenPixel(320, 0), 0u);

  // Closing the window: -1 from then on.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A pushed SDL_QUIT stands for closing the window, and the second processMessages checks that
  // the -1 persists.
  SDL_PushEvent(&quit);
  EXPECT_EQ(pv::processMessages(), -1);
  EXPECT_EQ(pv::processMessages(), -1);
  pv::shutdown();
  EXPECT_FALSE(pv::isInitialised());
  // After shutdown there is no back screen, and null width and height pointers are accepted.
  EXPECT_EQ(pv::backScreenPixels(nullptr, nullptr), nullptr);
}

TEST(Window, FullScreenDrawsIntoTheBandAndPresents) {
  pvtest::useHeadlessDrivers();
  pv::setGraphMode(800, 600, 32, 60);
  // The area starts 75 rows above the top and is 525 rows tall, so it ends at row 450 (-75 + 525),
  // which matches the 450-row draw area set below.
  pv::setFullScreenDisplayArea(0, -75, 800, 525);
  pv::setWindowMode(false);
  ASSERT_EQ(pv::init(), 0) << pv::lastError();
  pv::setBackgroundColour(0, 128, 128);
  pv::setDrawArea(0, 0, 800, 450);
  pv::clearDrawScreen();
  EXPECT_EQ(pv::present(), 0);
  EXPECT_EQ(pv::backScreenPixel(10, 449), 0xFF008080u);
  EXPECT_EQ(pv::backScreenPixel(10, 450), 0xFF000000u);  // below the band stays black
  EXPECT_EQ(pv::processMessages(), 0);
  pv::shutdown();
  // Windowed mode and a zero area are put back so later tests start from those settings.
  pv::setWindowMode(true);
  pv::setFullScreenDisplayArea(0, 0, 0, 0);
}

TEST(MessageBox, WithoutDisplayWritesToStandardError) {
  pvtest::useHeadlessDrivers();
  ::testing::internal::CaptureStderr();
  // Caption "エラー" and a text in Shift_JIS.
  int result = pv::showMessageBox("line 3: \x8E\x9A\x8B\xE5", "\x83\x47\x83\x89\x81\x5B");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, pv::kMessageBoxOk);
  // The expected line is the caption, ": ", the text and a newline, re-encoded from Shift_JIS to
  // UTF-8.
  EXPECT_EQ(err, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC: line 3: \xE5\xAD\x97\xE5\x8F\xA5\n");
}

TEST(Timing, PeriodCallsSucceedAndSleepWaits) {
  EXPECT_EQ(pv::beginTimerPeriod(1), 0);
  int64_t before = pv::nowMilliseconds();
  pv::sleepMilliseconds(1);
  // This checks only that the clock does not run backwards, not that a full millisecond passed.
  EXPECT_GE(pv::nowMilliseconds(), before);
  EXPECT_EQ(pv::endTimerPeriod(1), 0);
}

TEST(ProgramPath, WorkingDirectoryBecomesTheProgramFolder) {
  std::string path = pv::programPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_tests");
  char buffer[8];
  // With an 8-byte buffer, 7 characters and the terminator fit, so the path is cut to its first 7
  // characters and 7 is returned.
  EXPECT_EQ(pv::getProgramPath(buffer, sizeof buffer), 7);
  EXPECT_EQ(std::string(buffer), path.substr(0, 7));

  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(pv::setWorkingDirectoryToProgramFolder(), 0);
  char now[4096];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), pv::programFolder());

  pvtest::ScratchDir dir;
  dir.write("Game Folder/x", std::string());
  // The backslash and the lower-case name still reach "Game Folder", and getcwd reports the
  // folder's real spelling.
  EXPECT_EQ(pv::setWorkingDirectory((dir.path() + "\\game folder").c_str()), 0);
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), dir.path() + "/Game Folder");
  EXPECT_EQ(pv::setWorkingDirectory((dir.path() + "/absent").c_str()), -1);
  // The earlier working directory is restored so later tests are not affected.
  ASSERT_EQ(chdir(previous), 0);
}
