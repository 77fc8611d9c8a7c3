// Arbitrary bytes as a map's "map.json", loaded through the map loader with
// a kit that needs no window. A malformed map ends the program through the
// one data-error path; a map that loads is drawn through a few views and
// asked for walls around and inside it.
#include <string>

#include "engine/world/map.h"
#include "fuzz_support.h"
#include "game_data_support.h"

using namespace pitvane::engine;

namespace {
Affine shift(double dx, double dy) { return Affine{{{1, 0, dx}, {0, 1, dy}}}; }

// Boxes spread over the map's extent and a little beyond, in both
// directions of each query.
void queryWalls(const CMap& map) {
  double w = double(map.width()) * map.tileWidth(), h = double(map.height()) * map.tileHeight();
  for (int i = -1; i <= 4; ++i) {
    for (int j = -1; j <= 4; ++j) {
      double x = w * i / 4, y = h * j / 4;
      for (bool toward : {false, true}) {
        (void)map.findWallX(x - 8, y + 16, x + 8, y - 16, toward);
        (void)map.findWallY(x - 8, y + 16, x + 8, y - 16, x, toward);
      }
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_game::installDataErrorHandler();
  fuzz_game::FuzzKit kit;
  kit.servedPath = "game/data/map/fuzz/map.json";
  kit.served.assign(data, data + size);
  std::size_t spawned = 0;
  MapSource source{"game", &kit, [&](const std::string&, const std::string&, int, double, double) { ++spawned; }};
  try {
    CMap map("fuzz", source);
    for (double dx : {0.0, -1000.0, 1e9}) {
      MapView view{shift(dx, -dx / 2), [dx](double scroll) { return shift(dx * scroll, 0); }, 800, 450};
      map.render(0, 1000, view);
    }
    queryWalls(map);
  } catch (const fuzz_game::DataErrorEnded& ended) {
    if (ended.file != kit.servedPath || ended.problem.empty()) __builtin_trap();
  }
  return 0;
}
