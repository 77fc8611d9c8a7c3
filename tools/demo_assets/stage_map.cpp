// The stage's layout lives here as data; the JSON is written by hand-made
// string building so that the file reads like one Tiled saves.
#include "tools/demo_assets/stage_map.h"

#include <sstream>
#include <vector>

#include "tools/demo_assets/art.h"

namespace pitvane::demo_assets {

namespace {

constexpr int T = kTileSize;
// Tile ids: the tile sheet's cells count from 1.
constexpr int kGrassId = kGrass + 1, kDirtId = kDirt + 1, kStoneId = kStone + 1, kUpId = kSlopeUp + 1,
              kDownId = kSlopeDown + 1, kPlankId = kPlank + 1, kFlowerId = kFlower + 1, kFlagId = kFlag + 1;

using Grid = std::vector<int>;

struct Hill {
  int foot;    // first column of the rising slope
  int height;  // in tiles
  int top;     // columns of plateau
};
const Hill kHills[] = {{28, 3, 6}, {72, 2, 3}};
// Floating platforms: column, row, length.
const struct { int column, row, length; } kPlatforms[] = {{50, 9, 4}, {57, 7, 4}, {84, 9, 3}};
const int kSlimeColumns[] = {20, 40, 55, 66, 80, 90};

void put(Grid& grid, int c, int r, int id) {
  if (c >= 0 && c < kStageColumns && r >= 0 && r < kStageRows) grid[c + r * kStageColumns] = id;
}

Grid groundLayer() {
  Grid g(kStageColumns * kStageRows, 0);
  for (int c = 0; c < kStageColumns; ++c) {
    put(g, c, kGroundRow, kGrassId);
    for (int r = kGroundRow + 1; r < kStageRows; ++r) put(g, c, r, kDirtId);
  }
  // The hills are scenery over a walkable polyline: slope tiles on the
  // diagonals, grass on the plateau, dirt below.
  for (const Hill& h : kHills) {
    int plateauRow = kGroundRow - h.height;
    for (int i = 0; i < h.height; ++i) {
      put(g, h.foot + i, kGroundRow - 1 - i, kUpId);
      put(g, h.foot + h.height + h.top + i, plateauRow + i, kDownId);
      for (int r = kGroundRow - i; r < kGroundRow; ++r) put(g, h.foot + i, r, kDirtId);
      for (int r = plateauRow + i + 1; r < kGroundRow; ++r) put(g, h.foot + h.height + h.top + i, r, kDirtId);
    }
    for (int c = h.foot + h.height; c < h.foot + h.height + h.top; ++c) {
      put(g, c, plateauRow, kGrassId);
      for (int r = plateauRow + 1; r < kGroundRow; ++r) put(g, c, r, kDirtId);
    }
  }
  for (const auto& p : kPlatforms) {
    for (int i = 0; i < p.length; ++i) put(g, p.column + i, p.row, kPlankId);
  }
  // A stone wall at the start keeps the hero inside the stage.
  for (int r = 0; r < kGroundRow; ++r) put(g, 0, r, kStoneId);
  for (int r = 0; r < kGroundRow; ++r) put(g, kStageColumns - 2, r, kStoneId);
  return g;
}

Grid decorationLayer() {
  Grid g(kStageColumns * kStageRows, 0);
  for (int c : {6, 13, 24, 47, 63, 77, 88}) put(g, c, kGroundRow - 1, kFlowerId);
  put(g, kGoalColumn, kGroundRow - 1, kFlagId);
  return g;
}

// Wall runs still open at the grid's last row or column are not walls, so
// the grid's last column stays empty: the ground's top edge then ends inside
// the map and becomes a floor. The ground's top row is open: the walkable
// surface there is the polylines of the "collision" objects (a floor wall
// would win over a slope in the same box, so the hills could not be climbed
// from the ground); the solid rows below only catch what sinks through.
Grid collisionLayer() {
  Grid g(kStageColumns * kStageRows, 0);
  for (int c = 0; c < kStageColumns - 1; ++c)
    for (int r = kGroundRow + 1; r < kStageRows; ++r) put(g, c, r, 1);
  for (const auto& p : kPlatforms) {
    for (int i = 0; i < p.length; ++i) put(g, p.column + i, p.row, 1);
  }
  for (int r = 0; r <= kGroundRow; ++r) {
    put(g, 0, r, 1);
    put(g, kStageColumns - 2, r, 1);
  }
  return g;
}

std::string data(const Grid& g) {
  std::ostringstream out;
  for (size_t i = 0; i < g.size(); ++i) out << (i ? "," : "") << g[i];
  return out.str();
}

std::string tileLayer(const std::string& name, const Grid& g, bool visible = true) {
  std::ostringstream out;
  out << "  {\n   \"data\":[" << data(g) << "],\n   \"height\":" << kStageRows << ",\n   \"name\":\"" << name
      << "\",\n   \"opacity\":1,\n   \"type\":\"tilelayer\",\n   \"visible\":" << (visible ? "true" : "false")
      << ",\n   \"width\":" << kStageColumns << ",\n   \"x\":0,\n   \"y\":0\n  }";
  return out.str();
}

// An image layer is a tile layer without cells that names its image and
// scroll factor in its properties.
std::string imageLayer(const std::string& name, const std::string& image, const char* scroll) {
  std::ostringstream out;
  out << "  {\n   \"data\":[],\n   \"height\":" << kStageRows << ",\n   \"name\":\"" << name
      << "\",\n   \"opacity\":1,\n   \"properties\":\n    {\n     \"image\":\"" << image << "\",\n     \"scroll\":\""
      << scroll << "\"\n    },\n   \"type\":\"tilelayer\",\n   \"visible\":true,\n   \"width\":" << kStageColumns
      << ",\n   \"x\":0,\n   \"y\":0\n  }";
  return out.str();
}

// One polyline object of the "collision" group; points relative to (x, y).
std::string polyline(int id, const std::string& name, double x, double y,
                     const std::vector<std::pair<double, double>>& points) {
  std::ostringstream out;
  out << "    {\n     \"height\":0,\n     \"id\":" << id << ",\n     \"name\":\"" << name << "\",\n     \"polyline\":[";
  for (size_t i = 0; i < points.size(); ++i)
    out << (i ? ", " : "") << "{\"x\":" << points[i].first << ", \"y\":" << points[i].second << "}";
  out << "],\n     \"rotation\":0,\n     \"type\":\"\",\n     \"visible\":true,\n     \"width\":0,\n     \"x\":" << x
      << ",\n     \"y\":" << y << "\n    }";
  return out.str();
}

// The flat stretches of ground come first: slopes are tried in file order
// and a sloped segment answers with its line's height at the actor's x even
// past its end, so at a hill's foot the flat ground must be asked first.
std::string slopeObjects() {
  std::vector<std::string> objects;
  int id = 1;
  double ground = kGroundRow * T, from = T;
  for (const Hill& h : kHills) {
    objects.push_back(polyline(id++, "ground", from, ground, {{0, 0}, {h.foot * T - from, 0}}));
    from = (h.foot + 2 * h.height + h.top) * T;
  }
  objects.push_back(polyline(id++, "ground", from, ground, {{0, 0}, {(kStageColumns - 2) * T - from, 0}}));
  for (const Hill& h : kHills) {
    double rise = h.height * T, plateau = (h.height + h.top) * T, end = (2 * h.height + h.top) * T;
    objects.push_back(polyline(id++, "hill", h.foot * T, ground, {{0, 0}, {rise, -rise}, {plateau, -rise}, {end, 0}}));
  }
  std::string out;
  for (size_t i = 0; i < objects.size(); ++i) out += (i ? ",\n" : "") + objects[i];
  return out;
}

std::string slimeObjects() {
  std::ostringstream out;
  int id = 10;
  bool first = true;
  for (int c : kSlimeColumns) {
    out << (first ? "" : ",\n") << "    {\n     \"height\":32,\n     \"id\":" << id++
        << ",\n     \"name\":\"\",\n     \"properties\":\n      {\n       \"z\":\"20\"\n      },\n"
        << "     \"rotation\":0,\n     \"type\":\"slime\",\n     \"visible\":true,\n     \"width\":48,\n     \"x\":"
        << c * T + T / 2 << ",\n     \"y\":" << kGroundRow * T << "\n    }";
    first = false;
  }
  return out.str();
}

std::string objectGroup(const std::string& name, const std::string& objects) {
  return "  {\n   \"draworder\":\"topdown\",\n   \"height\":0,\n   \"name\":\"" + name + "\",\n   \"objects\":[\n" +
         objects +
         "],\n   \"opacity\":1,\n   \"type\":\"objectgroup\",\n   \"visible\":true,\n   \"width\":0,\n   \"x\":0,\n   "
         "\"y\":0\n  }";
}

}  // namespace

std::string stageMapJson() {
  std::ostringstream out;
  out << "{ \"height\":" << kStageRows << ",\n \"layers\":[\n"
      << imageLayer("sky", "sky.png", "0") << ",\n"
      << imageLayer("hills", "hills.png", "0.3") << ",\n"
      << tileLayer("ground", groundLayer()) << ",\n"
      << tileLayer("decoration", decorationLayer()) << ",\n"
      << tileLayer("collision", collisionLayer(), false) << ",\n"
      << objectGroup("collision", slopeObjects()) << ",\n"
      << objectGroup("enemies", slimeObjects()) << "],\n"
      << " \"nextobjectid\":20,\n \"orientation\":\"orthogonal\",\n \"properties\":\n  {\n   \"title\":\"Green "
         "Hills\"\n  },\n"
      << " \"renderorder\":\"right-down\",\n \"tileheight\":" << T << ",\n \"tilesets\":[\n  {\n   \"firstgid\":1,\n"
      << "   \"image\":\"tiles.png\",\n   \"imageheight\":" << T << ",\n   \"imagewidth\":" << T * kTileCount
      << ",\n   \"margin\":0,\n   \"name\":\"tiles\",\n   \"properties\":\n    {\n\n    },\n   \"spacing\":0,\n"
      << "   \"tileheight\":" << T << ",\n   \"tilewidth\":" << T << "\n  }],\n \"tilewidth\":" << T
      << ",\n \"version\":1,\n \"width\":" << kStageColumns << "\n}\n";
  return out.str();
}

}  // namespace pitvane::demo_assets
