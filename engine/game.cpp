// Start-up, the system settings, the frame loop and the exit handler.
#include "engine/game.h"

#include <cstdio>
#include <cstdlib>

#include <boost/filesystem.hpp>

#include "engine/camera.h"
#include "engine/input/input.h"
#include "engine/process_exit.h"
#include "engine/scene_manager.h"
#include "engine/scene_slots.h"
#include "engine/screen_size.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_host.h"
#include "engine/settings.h"
#include "platform/platform.h"
#include "platform/quit_signal.h"
#include "runtime/core/runtime.h"

namespace pitvane::engine {

namespace {

namespace platform = pitvane::platform;

// The archive key the game's data archives are packed with (17 characters).
constexpr char kArchiveKey[] = "PitvaneArchiveKey";
constexpr int kWindowIcon = 101;

// Registered after the script host and the actor library, so at exit it runs
// after every later singleton is gone and before those two.
void onExit() {
  platform::endTimerPeriod(1);
  if (platform::isInitialised()) platform::shutdown();
}

// The platform refuses a window size it cannot make (zero, negative, too
// large). The window then has the default size, and the logical screen that
// map drawing culls against must say the same, or no cell is ever drawn.
ScreenGeometry applyScreen(ScreenGeometry screen) {
  if (!screen.windowed) platform::setFullScreenDisplayArea(screen.areaX1, screen.areaY1, screen.areaX2, screen.areaY2);
  if (platform::setGraphMode(screen.width, screen.height, 32, 60) == -1) {
    ScreenGeometry fallback = screenGeometry(SystemSettings{}, DisplaySettings{});
    std::fprintf(stderr,
                 "pitvane: data/system/system.xylo: SCREEN_WIDTH x SCREEN_HEIGHT %d x %d is not a window size; "
                 "the window is %d x %d\n",
                 screen.width, screen.height, fallback.width, fallback.height);
    screen = fallback;
    platform::setGraphMode(screen.width, screen.height, 32, 60);
  }
  screenSize()[0] = screen.width;
  screenSize()[1] = screen.height;
  platform::setWindowMode(screen.windowed);
  return screen;
}

// The system script is read only here, before the window exists; its code
// value is dropped when the platform has started.
void initSystem() {
  platform::setWindowIconResource(kWindowIcon);
  // An archive the platform refuses holds data the game cannot do without:
  // it ends the program as an unreadable map or script does.
  platform::setArchiveRefusalHandler(endWithDataError);
  platform::setArchiveExtension("dat");
  platform::setArchiveKey(kArchiveKey);

  CScriptHost::instance().load("data/system/system.xylo");
  ScriptValue systemScript = CScriptHost::instance().result();
  SystemSettings system = readSystemSettings(systemScript);
  if (!system.notANumber.empty())
    std::fprintf(stderr, "pitvane: data/system/system.xylo: %s is not a number; the window is %d x %d\n",
                 system.notANumber.c_str(), system.width, system.height);
  platform::setWindowTitle(system.title.c_str());
  ScreenGeometry screen = applyScreen(screenGeometry(system, readDisplaySettings("config.dat")));

  platform::setLogOutput(false);
  platform::setWaitVSync(true);
  platform::setRunWhenInactive(true);
  platform::setWindowResizable(false);
  platform::setKeepFpuPrecision(true);
  platform::setAllowMultipleInstances(true);
  if (platform::init() == -1) {
    std::fprintf(stderr, "pitvane: %s\n", platform::lastError().c_str());
    endProcess(-1);
  }
  platform::setDrawScreenBack();
  platform::setBackgroundColour(0, 128, 128);
  if (!screen.windowed) platform::setDrawArea(0, 0, screen.drawX2, screen.drawY2);
  systemScript.reset();
}

void startUp(const std::string& gameFolder) {
  std::atexit(onExit);
  platform::beginTimerPeriod(1);
  boost::system::error_code error;
  boost::filesystem::current_path(gameFolder, error);
  if (error) std::fprintf(stderr, "pitvane: cannot work in %s: %s\n", gameFolder.c_str(), error.message().c_str());
  initSystem();
}

}  // namespace

void startGame(const std::string& gameFolder) {
  CScriptHost::instance();
  registerScriptGlobals();
  createActorLibrary();
  startUp(gameFolder);
  // The global script's code stays alive for the whole run: what it defined
  // lives in it.
  static ScriptValue globalScript;
  CScriptHost::instance().load("data/system/global.xylo");
  globalScript = CScriptHost::instance().result();
  loadActorLibrary();
  CSceneManager::instance().startFirstScene("start");
}

bool runFrame() {
  if (platform::processMessages() == -1) return false;
  CInput::instance().update();
  CCamera::instance().updateView();
  platform::clearDrawScreen();
  CSceneManager::instance().update();
  runtime().objects.collect_young();
  platform::present();
  return true;
}

void runGame() {
  startGame(platform::programFolder());
  while (runFrame()) {
  }
  endProcess(platform::quitStatus());
}

}  // namespace pitvane::engine
