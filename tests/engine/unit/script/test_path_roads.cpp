// A file reaches the game by two roads: the engine's loaders read through
// the platform's files, a script's own file calls through the runtime's
// file library the engine hands it. Both resolve paths through the one path
// service, so a name differing in letter case from several files of one
// folder finds the same file either way: the one written as asked, else the
// bytewise smallest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/script/script_host.h"
#include "platform/files/file.h"
#include "runtime/core/runtime.h"
#include "runtime/host/filesystem_lib.h"

namespace {

namespace fs = std::filesystem;

class PathRoads : public testing::Test {
 protected:
  static void SetUpTestSuite() { CScriptHost::instance(); }
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pitvane-roads-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ + "/se");
    std::ofstream(root_ + "/se/c.wav") << "small c";
    std::ofstream(root_ + "/se/C.wav") << "capital C";
  }
  void TearDown() override { fs::remove_all(root_); }

  // What the engine's loaders read at the Shift_JIS path `asked`.
  std::string byEngine(const std::string& asked) const {
    auto bytes = pitvane::platform::readWholeFile((root_ + "\\" + asked).c_str());
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
  }

  // What a script's file calls read there, through the library the engine
  // handed the runtime.
  std::string byScript(const std::string& asked) const {
    xylo::FilesystemLib& files = *runtime().filesystem;
    xylo::FilesystemLib::File file = files.open_file((root_ + "\\" + asked).c_str(), "rb");
    if (!file) return "(none)";
    char text[64];
    const std::size_t length = files.read_file(file, text, sizeof text);
    files.close_file(file);
    return std::string(text, length);
  }

  std::string root_;
};

TEST_F(PathRoads, ACasePairResolvesTheSameByBothRoads) {
  struct Case {
    const char* asked;
    const char* found;
  };
  const Case cases[] = {
      {"se\\c.wav", "small c"},    // as written
      {"se\\C.wav", "capital C"},  // as written
      {"se\\C.WAV", "capital C"},  // "C.wav" < "c.wav"
      {"SE\\c.WAV", "capital C"},  // whatever the case asked
      {"se\\D.WAV", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(byEngine(c.asked), c.found) << c.asked;
    EXPECT_EQ(byScript(c.asked), c.found) << c.asked;
  }
}

}  // namespace
