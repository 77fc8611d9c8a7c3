// Loading test maps: fixtures from the data folder beside this file, or maps
// written for one test into a temporary game folder. Spawned actors are
// recorded instead of created.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/world/map.h"
#include "tests/engine/unit/recording_kit.h"

namespace pitvane::engine::test {

// From the source folder the build names: __FILE__ may be relative (a
// compiler cache rewrites paths), and tests run in the build folder.
inline std::string fixtureRoot() { return PITVANE_SOURCE_DIR "/tests/engine/unit/world"; }

struct Spawn {
  std::string preset, motion;
  int layer;
  double x, y;
  bool operator==(const Spawn&) const = default;
};

struct MapHarness {
  RecordingKit kit;
  std::vector<Spawn> spawns;
  std::string root = fixtureRoot();

  MapSource source() {
    return {root, &kit, [this](const std::string& p, const std::string& m, int layer, double x, double y) {
              spawns.push_back({p, m, layer, x, y});
            }};
  }
  std::unique_ptr<CMap> load(const std::string& name) { return std::make_unique<CMap>(name, source()); }
};

// A game folder in the system's temporary folder holding one map, removed
// when the test ends.
class TempGame {
 public:
  explicit TempGame(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() /
            ("pitvane-map-" + name + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(root_);
  }
  ~TempGame() { std::filesystem::remove_all(root_); }
  void writeMap(const std::string& name, const std::string& json) const {
    auto folder = root_ / "data" / "map" / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "map.json", std::ios::binary) << json;
  }
  void writeFile(const std::string& relative, const std::string& text) const {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace pitvane::engine::test
