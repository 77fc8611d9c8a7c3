// The frame signal: one slot per layer, ascending layers, one-shot slots at
// the back, and slots that outlive a scene change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene_manager.h"
#include "engine/script/script_globals.h"
#include "engine/script/script_host.h"

using pitvane::engine::CSceneManager;

namespace {

namespace fs = std::filesystem;

// A game folder with two quiet scenes, the working directory for the test;
// the runtime starts once for the whole program.
class SceneManagerTest : public testing::Test {
 protected:
  // The static local runs registerScriptGlobals at most once per program, even if this suite's
  // setup is called again.
  static void SetUpTestSuite() {
    CScriptHost::instance();
    static bool registered = (pitvane::engine::registerScriptGlobals(), true);
    (void)registered;
  }
  void SetUp() override {
    previous_ = fs::current_path();
    // The folder is named by process id, so concurrent test processes each get their own.
    folder_ = fs::temp_directory_path() / ("pitvane_scenes_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "data/scene");
    for (const char* name : {"one", "two"})
      std::ofstream(folder_ / "data/scene" / (std::string(name) + ".xylo")) << "init: fun(m) {}\npassive: fun(m) {}\n";
    // The working directory moves into the folder before changeScene("one"), and TearDown moves it
    // back before removing the folder.
    fs::current_path(folder_);
    // The manager is one shared instance and its slots outlive scene changes, so slots left by an
    // earlier test are cleared first.
    manager.clearSlot();
    manager.changeScene("one");
  }
  void TearDown() override {
    manager.clearSlot();
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // Each slot appends its layer to `ran`, which records the order the slots ran.
  std::function<void()> note(int layer) {
    return [this, layer] { ran.push_back(layer); };
  }

  CSceneManager& manager = CSceneManager::instance();
  std::vector<int> ran;

 private:
  fs::path previous_, folder_;
};

TEST_F(SceneManagerTest, SlotsRunInAscendingLayerWhateverTheOrderAdded) {
  manager.addSlot(30, note(30));
  manager.addSlot(-5, note(-5));
  manager.addSlot(10, note(10));
  manager.update();
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{-5, 10, 30, -5, 10, 30}));
}

TEST_F(SceneManagerTest, ALayerHoldsOneSlotAndRemovingAnEmptyLayerDoesNothing) {
  manager.addSlot(10, note(1));
  // Adding to a taken layer replaces the slot there. Only note 2 runs, and removing the unused
  // layer 99 changes nothing.
  manager.addSlot(10, note(2));
  manager.removeSlot(99);
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{2}));
  manager.removeSlot(10);
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST_F(SceneManagerTest, OneShotSlotsRunOnceAfterTheLayers) {
  manager.addSlot(5, note(5));
  manager.connectOneShot(note(1000));
  // A one-shot connected from another thread still runs. It runs after the one connected earlier,
  // and each one-shot runs in the first update only.
  std::thread([this] { manager.connectOneShot(note(2000)); }).join();
  manager.update();
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{5, 1000, 2000, 5}));
}

TEST_F(SceneManagerTest, ClearSlotDropsEverySlotPendingOneShotsToo) {
  manager.addSlot(1, note(1));
  manager.connectOneShot(note(1000));
  manager.clearSlot();
  manager.update();
  EXPECT_TRUE(ran.empty());
  manager.addSlot(1, note(1));  // the layer is free again
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{1}));
}

TEST_F(SceneManagerTest, SlotsStayConnectedAcrossASceneChange) {
  manager.addSlot(3, note(3));
  manager.changeScene("two");
  manager.update();
  EXPECT_EQ(ran, (std::vector<int>{3}));
}

}  // namespace
