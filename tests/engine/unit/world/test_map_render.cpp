// Drawing maps: the layer range, the per-cell culling against the screen
// (with the first visible column carried from row to row), truncation of
// quad corners toward zero, and image layers through their parallax matrix.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/world/map.h"
#include "map_fixture.h"

namespace pitvane::engine::test {
namespace {

// A camera that only moves: world (x, y) is drawn at (x + dx, y + dy).
MapView shifted(double dx, double dy, int width = 800, int height = 600) {
  Affine view{{{1, 0, dx}, {0, 1, dy}}};
  return {view, [view](double) { return view; }, width, height};
}

// A map of `layers` tile layers of width x height cells of 32 pixels, every
// cell showing tile 1 (graph 2) unless `data` gives the ids.
std::string gridMap(int width, int height, int layers, const std::string& data = "") {
  std::string ids = data;
  if (ids.empty())
    for (int i = 0; i < width * height; ++i) ids += i ? ",1" : "1";
  std::string json = "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                     ",\"tilewidth\":32,\"tileheight\":32,\"properties\":{},\"tilesets\":[{\"image\":\"t.png\","
                     "\"imagewidth\":32,\"imageheight\":32,\"tilewidth\":32,\"tileheight\":32}],\"layers\":[";
  for (int i = 0; i < layers; ++i)
    json += std::string(i ? "," : "") + "{\"type\":\"tilelayer\",\"name\":\"l" + std::to_string(i) + "\",\"data\":[" +
            ids + "]}";
  return json + "]}";
}

struct Drawn {
  size_t quads;
  std::string first;
};

Drawn draw(const CMap& map, RecordingKit& kit, const MapView& view, int begin = 0, int end = 1000) {
  kit.calls.clear();
  map.render(begin, end, view);
  auto quads = kit.only("quad");
  return {quads.size(), quads.empty() ? "" : quads.front()};
}

TEST(MapRender, CullsTileLayersToTheScreen) {
  TempGame game("cull");
  game.writeMap("field", gridMap(30, 20, 1));
  MapHarness h;
  h.root = game.root();
  auto map = h.load("field");
  // 960 x 640 pixels of map on an 800 x 600 screen. At rest, columns 0-25
  // (the one starting at x = 800 still counts) and rows 0-18.
  EXPECT_EQ(draw(*map, h.kit, shifted(0, 0)).quads, 26u * 19u);
  // Moved by (-100, -50): columns 3-28 and rows 1-19.
  Drawn moved = draw(*map, h.kit, shifted(-100, -50));
  EXPECT_EQ(moved.quads, 26u * 19u);
  EXPECT_EQ(moved.first, "quad -4 -18 28 -18 28 14 -4 14 g2 t");
  // Entirely off screen: nothing.
  EXPECT_EQ(draw(*map, h.kit, shifted(-2000, 0)).quads, 0u);
  EXPECT_EQ(draw(*map, h.kit, shifted(0, 700)).quads, 0u);
}

TEST(MapRender, SetsBlendAndSamplingModes) {
  MapHarness h;
  h.kit.imageSizes["sky.png"] = {200, 100};
  auto map = h.load("old_style");
  h.kit.calls.clear();
  map->render(0, 1000, shifted(0, 0));
  EXPECT_EQ(h.kit.calls.front(), "blend 0 255");
  EXPECT_EQ(h.kit.only("sampling"), (std::vector<std::string>{"sampling 0", "sampling 1", "sampling 0"}));
}

TEST(MapRender, HalfPixelCameraTruncatesTowardZero) {
  TempGame game("half");
  game.writeMap("field", gridMap(4, 3, 1));
  MapHarness h;
  h.root = game.root();
  auto map = h.load("field");
  EXPECT_EQ(draw(*map, h.kit, shifted(-0.5, -0.5)).first, "quad 0 0 31 0 31 31 0 31 g2 t");
  // The first cell is off screen (its right edge at -8.5); the second starts
  // at -8.5, drawn from -8.
  EXPECT_EQ(draw(*map, h.kit, shifted(-40.5, 0.5)).first, "quad -8 0 23 0 23 32 -8 32 g2 t");
}

TEST(MapRender, LayerRanges) {
  MapHarness h;
  auto map = h.load("old_style");  // ground (tiles), sky (image), front (tiles)
  struct Range {
    int begin, end;
    std::vector<std::string> sampling;
  };
  const Range ranges[] = {
      {0, 1000, {"sampling 0", "sampling 1", "sampling 0"}},
      {1, 2, {"sampling 1"}},
      {2, 3, {"sampling 0"}},
      {-5, 1, {"sampling 0"}},
      {3, 1000, {}},
      {2, 2, {}},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::to_string(r.begin) + ".." + std::to_string(r.end));
    h.kit.calls.clear();
    map->render(r.begin, r.end, shifted(0, 0));
    EXPECT_EQ(h.kit.only("sampling"), r.sampling);
  }
  // Cells without a tile draw nothing: ground has 8 tiles, front 12.
  EXPECT_EQ(draw(*map, h.kit, shifted(0, 0), 0, 1).quads, 8u);
  EXPECT_EQ(draw(*map, h.kit, shifted(0, 0), 2, 3).quads, 12u);
}

TEST(MapRender, RowsBelowTheScreenEndOnlyTheirLayer) {
  TempGame game("tall");
  game.writeMap("tower", gridMap(2, 40, 2));  // 1280 pixels tall
  MapHarness h;
  h.root = game.root();
  auto map = h.load("tower");
  // Rows 0-18 of each layer; the second layer is still drawn.
  EXPECT_EQ(draw(*map, h.kit, shifted(0, 0)).quads, 2u * 19u * 2u);
}

TEST(MapRender, FirstVisibleColumnCarriesOverRowsAndLayers) {
  TempGame game("carry");
  game.writeMap("strip", gridMap(30, 2, 2));
  MapHarness h;
  h.root = game.root();
  auto map = h.load("strip");
  // Mirrored left to right, the cells of the first row from column 25 on lie
  // left of the screen, and every later row and layer starts at column 29,
  // already off screen: only the first row of the first layer is drawn.
  Affine mirror{{{-1, 0, 800}, {0, 1, 0}}};
  Drawn drawn = draw(*map, h.kit, {mirror, [mirror](double) { return mirror; }, 800, 600});
  EXPECT_EQ(drawn.quads, 25u);
  EXPECT_EQ(drawn.first, "quad 800 0 768 0 768 32 800 32 g2 t");
}

TEST(MapRender, ImageLayerThroughItsParallaxMatrix) {
  MapHarness h;
  h.kit.imageSizes["sky.png"] = {200, 100};
  auto map = h.load("old_style");
  // Scroll 0.5 at proportion 1, the camera at (200, 0), the centre at
  // (400, 300): the layer's origin is drawn at (100, 150).
  CCamera& camera = CCamera::instance();
  camera.setScreenSize(800, 600);
  camera.setPos(200, 0);
  camera.setProportion(1);
  camera.updateView();
  h.kit.calls.clear();
  map->render(1, 2, cameraMapView());
  EXPECT_EQ(h.kit.only("quad"), (std::vector<std::string>{"quad 110 170 310 170 310 270 110 270 g6 t"}));
}

}  // namespace
}  // namespace pitvane::engine::test
