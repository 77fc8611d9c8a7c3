// Loading maps: tile ids across tilesets, the layer list, walls and slopes
// from the collision layers, actor spawns, the out-of-range rules, and the
// fatal errors of a broken file.
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace pitvane::engine::test {
namespace {

using Cells = std::vector<int32_t>;
const std::string kInitialMotion = "\x8f\x89\x8a\xfa\x89\xbb";

TEST(MapLoading, TileIdsRunOnAcrossTilesetsInFileOrder) {
  MapHarness h;
  auto map = h.load("tilesets");
  EXPECT_EQ(h.kit.only("loadGraph"), (std::vector<std::string>{"loadGraph first.png", "loadGraph second.png"}));
  // first.png is graph 1 with tiles 2..5, second.png graph 6 with tiles 7..12.
  EXPECT_EQ(map->tiles(), (Cells{0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(map->tilesetImages(), (Cells{1, 6}));
  ASSERT_EQ(map->layers().size(), 2u);
  // ids 11 (past the list), -3 and one carrying a flip flag below bit 31 draw
  // nothing; the data is two cells short, so the last two cells are empty.
  EXPECT_EQ(map->layers()[0].cells, (Cells{2, 5, 7, 12, 0, 0, 0, 0, 3, 4, 0, 0}));
  // Data longer than the map is cut at width x height.
  EXPECT_EQ(map->layers()[1].cells, Cells(12, 8));
}

TEST(MapLoading, TilesetsWithoutImageOrTileSizeKeepLaterIdsAligned) {
  MapHarness h;
  auto map = h.load("odd_tilesets");
  // The image-less first tileset reserves ids 1-4; the zero tile width gives
  // no tiles; last.png (graph 2) gives ids 5 and 6.
  EXPECT_EQ(map->tiles(), (Cells{0, 0, 0, 0, 0, 3, 4}));
  EXPECT_EQ(map->layers()[0].cells, (Cells{0, 0, 3, 4, 0, 0}));
}

TEST(MapLoading, TiledOldStyleFileWithItsExtraKeys) {
  MapHarness h;
  h.kit.imageSizes["sky.png"] = {200, 100};
  auto map = h.load("old_style");
  EXPECT_EQ(map->width(), 4);
  EXPECT_EQ(map->height(), 3);
  EXPECT_EQ(map->tileWidth(), 32);
  EXPECT_EQ(map->tileHeight(), 32);
  EXPECT_EQ(map->properties().at("music"), "field");
  EXPECT_EQ(map->properties().at("title"), "Old Town");

  // "hidden" is invisible and the collision layers are not drawn: ground,
  // sky and front remain, in file order.
  ASSERT_EQ(map->layers().size(), 3u);
  const MapLayer& ground = map->layers()[0];
  const MapLayer& sky = map->layers()[1];
  const MapLayer& front = map->layers()[2];
  EXPECT_EQ(ground.kind, MapLayer::Kind::Tiles);
  EXPECT_EQ(ground.graph, -1);
  EXPECT_EQ(ground.cells, (Cells{2, 3, 4, 5, 0, 0, 0, 0, 5, 4, 3, 2}));
  EXPECT_EQ(sky.kind, MapLayer::Kind::Image);
  EXPECT_TRUE(sky.cells.empty());
  EXPECT_EQ(sky.graph, 6);
  EXPECT_EQ((std::vector<int>{sky.x, sky.y, sky.w, sky.h}), (std::vector<int>{10, 20, 200, 100}));
  EXPECT_EQ(sky.scroll, 0.5);
  EXPECT_EQ(front.cells, Cells(12, 5));

  // The collision grid's one solid cell (column 1, row 1).
  ASSERT_EQ(map->verticalWalls().size(), 2u);
  EXPECT_EQ(map->verticalWalls()[0].x, 32);
  EXPECT_EQ(map->verticalWalls()[1].x, 64);
  ASSERT_EQ(map->horizontalWalls().size(), 2u);
  EXPECT_EQ(map->horizontalWalls()[0].y, 32);
  EXPECT_EQ(map->horizontalWalls()[1].y, 64);

  // Three polyline points give two slopes, one point none.
  ASSERT_EQ(map->slopes().size(), 2u);
  const Slope& s = map->slopes()[0];
  EXPECT_EQ((std::vector<double>{s.x1, s.y1, s.x2, s.y2}), (std::vector<double>{0, 32, 64, 64}));
  EXPECT_DOUBLE_EQ(s.gradient, 0.5);
  EXPECT_DOUBLE_EQ(map->slopes()[1].angle, 0);

  // Objects with a type spawn with their z; a marker with an empty type and
  // an object without one spawn nothing.
  EXPECT_EQ(h.spawns,
            (std::vector<Spawn>{{"hero", kInitialMotion, 5, 64.5, 96}, {"slime", kInitialMotion, 0, 128, 32}}));
}

TEST(MapLoading, DestroyingTheMapDeletesItsGraphs) {
  MapHarness h;
  auto map = h.load("old_style");
  h.kit.calls.clear();
  map.reset();
  EXPECT_EQ(h.kit.calls, (std::vector<std::string>{"deleteGraph 6", "deleteSharingGraph 1"}));
}

TEST(MapLoading, NoFileGivesAnEmptyMap) {
  MapHarness h;
  auto map = h.load("nowhere");
  EXPECT_TRUE(map->layers().empty());
  EXPECT_TRUE(map->tiles().empty());
  EXPECT_TRUE(map->verticalWalls().empty() && map->horizontalWalls().empty() && map->slopes().empty());
  EXPECT_TRUE(h.kit.calls.empty());
  EXPECT_FALSE(map->findWallX(-1e9, 1e9, 1e9, -1e9, false));
  EXPECT_FALSE(map->findWallY(-1e9, 1e9, 1e9, -1e9, 0, false));
}

TEST(MapLoading, MissingSizesReadAsZeroAndNoCollisionLayerGivesNoWalls) {
  TempGame game("sizes");
  game.writeMap("bare", R"({"properties": {}, "tilesets": [],
    "layers": [{"type": "tilelayer", "name": "ground", "data": [1, 2, 3]},
               {"type": "objectgroup", "name": "things", "objects": [{"type": "coin"}]}]})");
  MapHarness h;
  h.root = game.root();
  auto map = h.load("bare");
  EXPECT_EQ((std::vector<int>{map->width(), map->height(), map->tileWidth(), map->tileHeight()}),
            (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(map->layers().size(), 1u);
  EXPECT_TRUE(map->layers()[0].cells.empty());
  EXPECT_TRUE(map->verticalWalls().empty() && map->horizontalWalls().empty());
  EXPECT_EQ(h.spawns, (std::vector<Spawn>{{"coin", kInitialMotion, 0, 0, 0}}));
}

TEST(MapLoading, ImageLayerWhoseImageFailedIsStillAnImageLayer) {
  TempGame game("image");
  game.writeMap("dark", R"({"width": 2, "height": 2, "tilewidth": 8, "tileheight": 8, "properties": {},
    "tilesets": [], "layers": [{"type": "tilelayer", "name": "back", "data": [1, 1, 1, 1],
                                "properties": {"image": "missing.png", "scroll": 1}}]})");
  MapHarness h;
  h.root = game.root();
  auto map = h.load("dark");
  ASSERT_EQ(map->layers().size(), 1u);
  EXPECT_EQ(map->layers()[0].kind, MapLayer::Kind::Image);
  EXPECT_EQ(map->layers()[0].graph, -1);
  EXPECT_TRUE(map->layers()[0].cells.empty());
  h.kit.calls.clear();
  MapView view{{{{1, 0, 0}, {0, 1, 0}}}, [](double) { return Affine{{{1, 0, 0}, {0, 1, 0}}}; }, 800, 600};
  map->render(0, 1000, view);
  EXPECT_TRUE(h.kit.only("quad").empty());
  map.reset();
  EXPECT_TRUE(h.kit.only("delete").empty());
}

struct BrokenMap {
  const char* json;
  const char* problem;  // a regular expression for the rest of the line
};

class BrokenMaps : public ::testing::TestWithParam<BrokenMap> {};

TEST_P(BrokenMaps, EndTheProgramNamingTheFile) {
  TempGame game("broken");
  game.writeMap("bad", GetParam().json);
  MapHarness h;
  h.root = game.root();
  EXPECT_EXIT(h.load("bad"), ::testing::ExitedWithCode(1),
              std::string("data/map/bad/map.json: ") + GetParam().problem + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Map, BrokenMaps,
    ::testing::Values(
        BrokenMap{R"({"tilesets": [], "layers": []})", "missing \"properties\""},
        BrokenMap{R"({"properties": {}, "layers": []})", "missing \"tilesets\""},
        BrokenMap{R"({"properties": {}, "tilesets": []})", "missing \"layers\""},
        BrokenMap{R"({"properties": {}, "tilesets": [], "layers": [{"type": "tilelayer"}]})", "missing \"data\""},
        BrokenMap{R"({"properties": {}, "tilesets": [], "layers": [{"type": "objectgroup"}]})", "missing \"objects\""},
        BrokenMap{R"({"properties": {}, "tilesets": [],
                      "layers": [{"type": "objectgroup", "name": "collision", "objects": [{"x": 1}]}]})",
                  "missing \"polyline\""},
        BrokenMap{R"({"properties": {}, "tilesets": [],
                      "layers": [{"type": "tilelayer", "name": "g", "data": [1, "grass"]}]})",
                  "tile id \"grass\" in layer \"g\" is not an int"},
        // A horizontally flipped tile: bit 31 set, past the int range.
        BrokenMap{R"({"properties": {}, "tilesets": [],
                      "layers": [{"type": "tilelayer", "name": "collision", "data": [2147483649]}]})",
                  "tile id \"2147483649\" in layer \"collision\" is not an int"},
        BrokenMap{R"({"width": 100000, "height": 100000, "properties": {}, "tilesets": [], "layers": []})",
                  "a map of 100000 x 100000 cells is too large \\(at most 16777216\\)"},
        BrokenMap{R"({"properties": {}, "tilesets": [{"image": "t.png", "imagewidth": 100000,
                      "imageheight": 100000, "tilewidth": 1, "tileheight": 1}], "layers": []})",
                  "a tileset of 100000 x 100000 cells is too large \\(at most 16777216\\)"},
        // Each within the limit, too many bytes together: layers of cells, and
        // tiles, each of which costs its graph as well.
        BrokenMap{R"({"width": 4096, "height": 4096, "properties": {}, "tilesets": [],
                      "layers": [{"type": "tilelayer", "data": []}, {"type": "tilelayer", "data": []},
                                 {"type": "tilelayer", "data": []}]})",
                  "the tilesets and tile layers need more than 128 MiB"},
        BrokenMap{R"({"width": 4096, "height": 4096, "properties": {}, "tilesets": [
                      {"image": "t.png", "imagewidth": 1024, "imageheight": 1024, "tilewidth": 1, "tileheight": 1}],
                      "layers": [{"type": "tilelayer", "data": []}]})",
                  "the tilesets and tile layers need more than 128 MiB"},
        BrokenMap{R"({"properties": {}, "tilesets": [{"image": "t.png", "imagewidth": 4096,
                      "imageheight": 4096, "tilewidth": 1, "tileheight": 1}], "layers": []})",
                  "the tilesets and tile layers need more than 128 MiB"},
        BrokenMap{R"({"properties": {}, "tilesets": [], "layers": [)", "line 1: .*"},
        BrokenMap{"{\"properties\": {\"name\": \"\xff\"}, \"tilesets\": [], \"layers\": []}", "line 1: .*"}));

// The JSON parser descends once per level: a deep file is refused before it
// can exhaust the stack, while the nesting real maps have loads.
TEST(MapLoading, DeeplyNestedJsonIsRefusedBeforeParsing) {
  TempGame game("deep");
  game.writeMap("deep", R"({"properties": {"a": )" + std::string(200000, '[') + "}");
  MapHarness h;
  h.root = game.root();
  EXPECT_EXIT(h.load("deep"), ::testing::ExitedWithCode(1),
              "data/map/deep/map.json: nested more than 256 levels deep\n$");
}

// Reading a map takes some 300 bytes a value besides its text, held up to
// three times: a file whose values and bytes together need more than the
// bound is refused before parsing, whether it holds many tiny values or
// fewer long ones (each case here is within a bound on the count of values
// alone). A map placing more actors than the bound is refused too.
TEST(MapLoading, MapsNeedingTooMuchMemoryAreRefused) {
  struct Case {
    int count;
    std::string value, problem;
  };
  const Case cases[] = {
      {1150000, "0", "needs more than 320 MiB to read \\(1150016 values in 2300082 bytes\\)"},
      {1045000, "12345678", "needs more than 320 MiB to read \\(1045016 values in 9405082 bytes\\)"},
  };
  for (const Case& c : cases) {
    TempGame game("values");
    std::string ids;
    ids.reserve(std::size_t(c.count) * (c.value.size() + 1));
    for (int i = 0; i < c.count; ++i) ids.append(c.value).push_back(',');
    game.writeMap("many",
                  R"({"properties": {}, "tilesets": [], "layers": [{"type": "tilelayer", "data": [)" + ids + "0]}]}");
    MapHarness h;
    h.root = game.root();
    EXPECT_EXIT(h.load("many"), ::testing::ExitedWithCode(1), "data/map/many/map.json: " + c.problem + "\n$");
  }
}

TEST(MapLoading, MapsPlacingTooManyActorsAreRefused) {
  TempGame game("actors");
  std::string objects;
  for (int i = 0; i <= 50000; ++i) objects += R"({"type": "a"},)";
  game.writeMap("crowd", R"({"properties": {}, "tilesets": [], "layers": [{"type": "objectgroup", "objects": [)" +
                             objects + R"({"type": ""}]}]})");
  MapHarness h;
  h.root = game.root();
  EXPECT_EXIT(h.load("crowd"), ::testing::ExitedWithCode(1),
              "data/map/crowd/map.json: places more than 50000 actors\n$");
}

}  // namespace
}  // namespace pitvane::engine::test
