// Map drawing and wall queries at game scale. Drawing a 590 x 590 map of
// three tile layers (the largest square of three layers within a map file's
// bound of 1 Mi values) at several camera positions and zooms: its cost
// follows the cells on screen (and the rows above it), not the map's size. The wall
// queries of 1,000 actors in one frame against 10,000 walls, with the plain
// scan of the whole list beside them for comparison.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "engine/kit_port.h"
#include "engine/world/map.h"
#include "engine/world/map_geometry.h"

namespace {

using namespace pitvane::engine;

// Graph handles without images, and quads counted instead of drawn.
class CountingKit : public KitPort {
 public:
  int next = 1;
  int64_t quads = 0;
  int loadGraph(const std::string&) override { return next++; }
  int deriveGraph(int, int, int, int, int) override { return next++; }
  int getGraphSize(int, int* w, int* h) override {
    *w = *h = 32;
    return 0;
  }
  int deleteGraph(int) override { return 0; }
  int deleteSharingGraph(int) override { return 0; }
  int setDrawBlendMode(int, int) override { return 0; }
  int setDrawSampling(int) override { return 0; }
  int drawQuadGraph(int, int, int, int, int, int, int, int, int, bool) override {
    ++quads;
    return 0;
  }
};

// The one kit every map is loaded and drawn through. The maps are kept until
// the program ends and call their kit when destroyed, so it must outlive
// them: it is created first and destroyed last.
CountingKit& countingKit() {
  static CountingKit kit;
  return kit;
}

// A square map of `size` x `size` 32-pixel cells in three tile layers, built
// once per size through the real loader.
const CMap& squareMap(int size) {
  CountingKit& kit = countingKit();
  static std::map<int, std::unique_ptr<CMap>> maps;
  auto& map = maps[size];
  if (map) return *map;
  auto root = std::filesystem::temp_directory_path() / "pitvane-bench-map";
  auto folder = root / "data" / "map" / "square";
  std::filesystem::create_directories(folder);
  {
    std::ofstream json(folder / "map.json", std::ios::binary);
    json << "{\"width\":" << size << ",\"height\":" << size
         << ",\"tilewidth\":32,\"tileheight\":32,\"properties\":{},\"tilesets\":[{\"image\":\"t.png\","
            "\"imagewidth\":128,\"imageheight\":128,\"tilewidth\":32,\"tileheight\":32}],\"layers\":[";
    std::string row;
    for (int c = 0; c < size; ++c) row += std::to_string(c % 17) + ",";
    for (int layer = 0; layer < 3; ++layer) {
      json << (layer ? "," : "") << "{\"type\":\"tilelayer\",\"name\":\"l" << layer << "\",\"data\":[";
      for (int r = 0; r < size; ++r) {
        std::string line = row;
        if (r == size - 1) line.pop_back();
        json << line;
      }
      json << "]}";
    }
    json << "]}";
  }
  map = std::make_unique<CMap>("square", MapSource{root.string(), &kit, nullptr});
  std::filesystem::remove_all(root);
  return *map;
}

// An 800 x 600 screen looking at world point (x, y) at the given zoom.
MapView cameraAt(double x, double y, double zoom) {
  Affine view{{{zoom, 0, 400 - zoom * x}, {0, zoom, 300 - zoom * y}}};
  return {view, [view](double) { return view; }, 800, 600};
}

// Arguments: map size in cells, camera x and y in cells, zoom in percent.
void BM_RenderThreeLayers(benchmark::State& state) {
  const CMap& map = squareMap(int(state.range(0)));
  CountingKit& kit = countingKit();
  MapView view = cameraAt(state.range(1) * 32.0, state.range(2) * 32.0, state.range(3) / 100.0);
  kit.quads = 0;
  for (auto _ : state) map.render(0, 1000, view);
  state.counters["quads"] = benchmark::Counter(double(kit.quads) / double(state.iterations()));
}
BENCHMARK(BM_RenderThreeLayers)
    ->ArgNames({"map", "x", "y", "zoom%"})
    ->Args({200, 100, 100, 100})
    ->Args({590, 100, 100, 100})
    ->Args({590, 295, 295, 100})
    ->Args({590, 585, 585, 100})
    ->Args({590, 295, 295, 50})
    ->Args({590, 295, 295, 25})
    ->Unit(benchmark::kMicrosecond);

// Walls of a 400 x 300 grid of 16-pixel cells with solid blocks scattered
// over it: about 9,300 of each kind.
const MapWalls& tenThousandWalls() {
  static MapWalls walls = [] {
    std::mt19937 random(11);
    std::vector<int> grid(400 * 300);
    for (int& cell : grid) cell = random() % 24 == 0;
    return buildWalls(grid, 400, 300, 16, 16);
  }();
  return walls;
}

struct Sweep {
  double left, bottom, right, top, x;
  bool backward;
};

// 1,000 actors 24 x 40 pixels, each swept a few pixels this frame.
std::vector<Sweep> actorSweeps() {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> x(0, 400 * 16), y(0, 300 * 16), step(-6, 6);
  std::vector<Sweep> sweeps;
  for (int i = 0; i < 1000; ++i) {
    double left = x(random), top = y(random), move = step(random);
    sweeps.push_back({left + std::min(move, 0.0), top + 40 + std::max(move, 0.0), left + 24 + std::max(move, 0.0),
                      top + std::min(move, 0.0), left + 12, move < 0});
  }
  return sweeps;
}

void BM_WallQueriesFor1000Actors(benchmark::State& state) {
  const MapWalls& walls = tenThousandWalls();
  std::vector<Sweep> sweeps = actorSweeps();
  std::vector<Slope> slopes;
  for (auto _ : state)
    for (const Sweep& s : sweeps) {
      benchmark::DoNotOptimize(findWallX(walls.vertical, s.left, s.bottom, s.right, s.top, s.backward));
      benchmark::DoNotOptimize(findWallY(walls.horizontal, slopes, s.left, s.bottom, s.right, s.top, s.x, s.backward));
    }
  state.counters["vertical"] = double(walls.vertical.size());
  state.counters["horizontal"] = double(walls.horizontal.size());
}
BENCHMARK(BM_WallQueriesFor1000Actors)->Unit(benchmark::kMicrosecond);

// The same questions answered by scanning every wall, for comparison.
void BM_PlainWallScansFor1000Actors(benchmark::State& state) {
  const MapWalls& walls = tenThousandWalls();
  std::vector<Sweep> sweeps = actorSweeps();
  for (auto _ : state)
    for (const Sweep& s : sweeps) {
      std::optional<double> found;
      for (const VerticalWall& w : walls.vertical)
        if (s.left < w.x && w.x < s.right && w.top < s.bottom && w.bottom > s.top) {
          found = w.x;
          break;
        }
      benchmark::DoNotOptimize(found);
      found.reset();
      for (const HorizontalWall& w : walls.horizontal)
        if (w.left < s.right && w.right > s.left && s.top < w.y && w.y < s.bottom) {
          found = w.y;
          break;
        }
      benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainWallScansFor1000Actors)->Unit(benchmark::kMicrosecond);

}  // namespace
