// Reading "map.json" (the Tiled editor's JSON export) into a CMap. Only the
// keys the engine uses are read; everything else the editor writes is
// ignored. Optional keys that are missing or do not convert read as their
// default; a missing required key, a tile id that is not an int, malformed
// JSON, JSON nested too deeply to parse safely or a map too large to hold
// end the program with one line naming the file. Out-of-range data that can
// be drawn sensibly is: unknown tile ids draw nothing, short layer data
// leaves the rest of the layer empty.
// The JSON reader still pulls in the old global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/filesystem/path.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <new>
#include <sstream>
#include <stdexcept>

#include "engine/data/text_nesting.h"
#include "engine/kit_port.h"
#include "engine/process_exit.h"
#include "engine/world/map.h"
#include "platform/error.h"

namespace pitvane::engine {

namespace {

using Tree = boost::property_tree::ptree;

// The motion actors placed by a map start in ("初期化", initialisation, in
// the game data's Shift_JIS).
const char* const kInitialMotion = "\x8f\x89\x8a\xfa\x89\xbb";

// Tile layers and tilesets beyond this many cells are refused rather than
// allocated: a corrupt size must not exhaust memory or stall the loader.
constexpr int64_t kMaxCells = int64_t(1) << 24;

// What a map's tables may take together, in bytes: each tile its graph in the
// kit's table and its place in `tiles`, each cell of a tile layer its graph
// handle. Counting bytes rather than cells bounds a tileset of tiny tiles
// (a tile costs twenty times a cell) as well as many large layers.
constexpr int64_t kMaxMapBytes = int64_t(128) << 20;
constexpr int64_t kBytesPerTile = 80;
constexpr int64_t kBytesPerCell = sizeof(int32_t);

// What reading a map file may take, in bytes, whatever its values hold:
// the JSON reader's tree keeps some 300 bytes for each value besides the
// value's text, and the file's text is held at most three times over (as
// read, in the tree's strings, in the map's properties). 1024 x 1024 tile
// ids of up to five digits fit in one layer.
constexpr int64_t kMaxMapReadBytes = int64_t(320) << 20;
constexpr int64_t kBytesPerValue = 300;
constexpr int64_t kCopiesOfText = 3;

// The most actors a map may place (each takes some 1.5 KB with its script
// values, so about 80 MB together).
constexpr int64_t kMaxMapActors = 50000;

// A fault in the map's content, reported with the file's name.
struct MapDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const Tree& required(const Tree& tree, const char* key) {
  auto child = tree.get_child_optional(key);
  if (!child) throw MapDataError(std::string("missing \"") + key + "\"");
  return *child;
}

template <class T>
T optional(const Tree& tree, const char* key, T fallback) {
  return tree.get_optional<T>(key).value_or(fallback);
}

// Every element of a "data" array as an int; ids the editor marks with flip
// flags in bit 31 do not fit and end the load.
std::vector<int> readIds(const Tree& data, const std::string& layerName) {
  std::vector<int> ids;
  ids.reserve(data.size());
  for (const auto& element : data) {
    auto id = element.second.get_value_optional<int>();
    if (!id)
      throw MapDataError("tile id \"" + element.second.data() + "\" in layer \"" + layerName + "\" is not an int");
    ids.push_back(*id);
  }
  return ids;
}

void checkCellCount(int64_t columns, int64_t rows, const char* what) {
  if (columns > 0 && rows > 0 && columns * rows > kMaxCells)
    throw MapDataError(std::string(what) + " of " + std::to_string(columns) + " x " + std::to_string(rows) +
                       " cells is too large (at most " + std::to_string(kMaxCells) + ")");
}

}  // namespace

// Fills one CMap from its parsed file, step by step in file order, so that
// graphs are created (and actors spawned) in the order the file lists them.
class MapLoader {
 public:
  MapLoader(CMap& map, const MapSource& source) : map_(map), source_(source) {}

  void load(const Tree& root) {
    map_.tilewidth_ = optional(root, "tilewidth", 0);
    map_.tileheight_ = optional(root, "tileheight", 0);
    map_.width_ = std::max(optional(root, "width", 0), 0);
    map_.height_ = std::max(optional(root, "height", 0), 0);
    checkCellCount(map_.width_, map_.height_, "a map");
    for (const auto& member : required(root, "properties")) map_.properties_[member.first] = member.second.data();
    map_.tiles_.assign(1, 0);
    for (const auto& tileset : required(root, "tilesets")) readTileset(tileset.second);
    std::vector<int> collision;
    for (const auto& layer : required(root, "layers")) readLayer(layer.second, collision);
    MapWalls walls = buildWalls(collision, map_.width_, map_.height_, map_.tilewidth_, map_.tileheight_);
    map_.verticalWalls_ = std::move(walls.vertical);
    map_.horizontalWalls_ = std::move(walls.horizontal);
  }

 private:
  std::string imagePath(const std::string& image) const {
    return gamePath(source_.root, "data/map/" + map_.name_ + "/" + image);
  }

  // Tile ids run on across tilesets, row by row within each image. A tileset
  // without an image is cut from the one before it; with none before it, its
  // ids are still reserved (drawing nothing) so later tilesets keep theirs.
  // A tile size of 0 or less gives no tiles.
  void readTileset(const Tree& tileset) {
    int iw = optional(tileset, "imagewidth", 0), ih = optional(tileset, "imageheight", 0);
    int tw = optional(tileset, "tilewidth", 0), th = optional(tileset, "tileheight", 0);
    int columns = tw > 0 ? iw / tw : 0, rows = th > 0 ? ih / th : 0;
    checkCellCount(columns, rows, "a tileset");
    if (columns > 0 && rows > 0) countBytes(int64_t(columns) * rows * kBytesPerTile);
    if (auto image = tileset.get_optional<std::string>("image"))
      map_.tilesetImages_.push_back(source_.kit->loadGraph(imagePath(*image)));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        map_.tiles_.push_back(map_.tilesetImages_.empty()
                                  ? 0
                                  : source_.kit->deriveGraph(c * tw, r * th, tw, th, map_.tilesetImages_.back()));
  }

  void readLayer(const Tree& layer, std::vector<int>& collision) {
    std::string type = optional<std::string>(layer, "type", "");
    std::string name = optional<std::string>(layer, "name", "");
    if (type == "tilelayer" && name == "collision") {
      std::vector<int> ids = readIds(required(layer, "data"), name);
      collision.insert(collision.end(), ids.begin(), ids.end());
    } else if (type == "tilelayer") {
      if (optional(layer, "visible", true)) map_.layers_.push_back(readDrawnLayer(layer, name));
    } else if (type == "objectgroup" && name == "collision") {
      for (const auto& object : required(layer, "objects")) readPolyline(object.second);
    } else if (type == "objectgroup") {
      for (const auto& object : required(layer, "objects")) spawn(object.second);
    }
  }

  // An image layer (it names an image in its properties) or a tile layer.
  MapLayer readDrawnLayer(const Tree& layer, const std::string& name) {
    MapLayer drawn;
    if (auto image = layer.get_optional<std::string>("properties.image")) {
      drawn.kind = MapLayer::Kind::Image;
      drawn.graph = source_.kit->loadGraph(imagePath(*image));
      if (source_.kit->getGraphSize(drawn.graph, &drawn.w, &drawn.h) != 0) drawn.w = drawn.h = 0;
      drawn.scroll = optional(layer, "properties.scroll", 0.0);
      drawn.x = optional(layer, "properties.x", 0);
      drawn.y = optional(layer, "properties.y", 0);
      return drawn;
    }
    std::vector<int> ids = readIds(required(layer, "data"), name);
    countBytes(int64_t(map_.width_) * map_.height_ * kBytesPerCell);
    drawn.cells.assign(size_t(map_.width_) * size_t(map_.height_), 0);
    size_t count = std::min(ids.size(), drawn.cells.size());
    for (size_t i = 0; i < count; ++i)
      if (ids[i] >= 0 && size_t(ids[i]) < map_.tiles_.size()) drawn.cells[i] = map_.tiles_[size_t(ids[i])];
    return drawn;
  }

  // Each pair of consecutive polyline points is one slope.
  void readPolyline(const Tree& object) {
    double ox = optional(object, "x", 0.0), oy = optional(object, "y", 0.0);
    bool first = true;
    double px = 0, py = 0;
    for (const auto& point : required(object, "polyline")) {
      double x = ox + optional(point.second, "x", 0.0), y = oy + optional(point.second, "y", 0.0);
      if (!first) map_.slopes_.push_back(makeSlope(px, py, x, y));
      first = false;
      px = x;
      py = y;
    }
  }

  // Objects name their actor's preset in "type"; the editor writes an empty
  // type for plain markers, which place nothing.
  void spawn(const Tree& object) {
    std::string preset = optional<std::string>(object, "type", "");
    if (preset.empty()) return;
    if (++actorsPlaced_ > kMaxMapActors)
      throw MapDataError("places more than " + std::to_string(kMaxMapActors) + " actors");
    source_.spawn(preset, kInitialMotion, optional(object, "properties.z", 0), optional(object, "x", 0.0),
                  optional(object, "y", 0.0));
  }

  // Each tileset and tile layer is held whole in memory, so they are
  // limited together as well as one by one: a short file listing a large
  // layer or tileset many times must not exhaust memory either.
  void countBytes(int64_t bytes) {
    bytesInAll_ += bytes;
    if (bytesInAll_ > kMaxMapBytes)
      throw MapDataError("the tilesets and tile layers need more than " + std::to_string(kMaxMapBytes >> 20) + " MiB");
  }

  CMap& map_;
  const MapSource& source_;
  int64_t bytesInAll_ = 0;
  int64_t actorsPlaced_ = 0;
};

CMap::CMap(const std::string& name) : CMap(name, gameMapSource()) {}

// A map without a file is empty; any fault in a file that is there ends the
// program, since a level that loaded half would play wrongly.
CMap::CMap(const std::string& name, const MapSource& source) : kit_(source.kit), name_(name) {
  std::string path = (boost::filesystem::path(source.root) / "data" / "map" / name / "map.json").string();
  if (kit_->fileSize(path) == -1) return;
  std::string content;
  {
    auto bytes = kit_->readWholeFile(path);
    if (!bytes) endWithDataError(path, "cannot be read (" + platform::lastError() + ")");
    content.assign(bytes->begin(), bytes->end());
  }
  try {
    if (jsonNestingDepth(content) > kMaxTextNesting)
      throw MapDataError("nested more than " + std::to_string(kMaxTextNesting) + " levels deep");
    const int64_t values = int64_t(jsonValueBound(content));
    const int64_t need = values * kBytesPerValue + int64_t(content.size()) * kCopiesOfText;
    if (need > kMaxMapReadBytes)
      throw MapDataError("needs more than " + std::to_string(kMaxMapReadBytes >> 20) + " MiB to read (" +
                         std::to_string(values) + " values in " + std::to_string(content.size()) + " bytes)");
    Tree root;
    {
      std::istringstream text(std::move(content));
      boost::property_tree::read_json(text, root);
    }
    MapLoader(*this, source).load(root);
  } catch (const boost::property_tree::json_parser_error& e) {
    endWithDataError(path, "line " + std::to_string(e.line()) + ": " + e.message());
  } catch (const MapDataError& e) {
    endWithDataError(path, e.what());
  } catch (const boost::property_tree::ptree_error& e) {
    endWithDataError(path, e.what());
  } catch (const std::bad_alloc&) {
    endWithDataError(path, "too large to load (out of memory)");
  } catch (const std::length_error&) {
    endWithDataError(path, "too large to load");
  }
}

// Layer images are deleted one by one; a tileset image takes the tiles cut
// from it along.
CMap::~CMap() {
  for (const MapLayer& layer : layers_)
    if (layer.kind == MapLayer::Kind::Image && layer.graph != -1) kit_->deleteGraph(layer.graph);
  for (int32_t image : tilesetImages_)
    if (image != 0) kit_->deleteSharingGraph(image);
}

std::optional<double> CMap::findWallX(double left, double bottom, double right, double top, bool leftward) const {
  return pitvane::engine::findWallX(verticalWalls_, left, bottom, right, top, leftward);
}

std::optional<double> CMap::findWallY(double left, double bottom, double right, double top, double x,
                                      bool upward) const {
  return pitvane::engine::findWallY(horizontalWalls_, slopes_, left, bottom, right, top, x, upward);
}

}  // namespace pitvane::engine
