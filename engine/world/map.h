// A loaded tile map: drawable layers (tile layers cut from tileset images and
// image layers with a parallax factor), the tile graphs by id, and the
// collision geometry. Built whole by its constructor from
// "data/map/<name>/map.json" and never changed afterwards; it owns its
// graphs and deletes them when destroyed. Actors its object groups place
// belong to the actor manager and outlive it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world/map_geometry.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class KitPort;

// A drawn layer. It records its kind, so that an image layer whose image
// failed to load is never taken for a tile layer.
struct MapLayer {
  enum class Kind { Tiles, Image };
  Kind kind = Kind::Tiles;
  // Tile layers: the graph of each cell, row-major, width × height of the
  // map (0 draws nothing). A cell's corners follow from its column and row.
  std::vector<int32_t> cells;
  // Image layers: the image (-1 when it failed to load), where it sits, its
  // size, and its parallax factor.
  int32_t graph = -1;
  int32_t x = 0, y = 0, w = 0, h = 0;
  double scroll = 0;
};

// Adds an actor of `preset` in `motion` on `layer` and puts it at (x, y).
using ActorSpawner =
    std::function<void(const std::string& preset, const std::string& motion, int layer, double x, double y)>;

// Where a map comes from: the game's root folder, the kit it loads and draws
// through, and who spawns the actors of its object groups.
struct MapSource {
  std::string root;
  KitPort* kit;
  ActorSpawner spawn;
};

// The engine's own source: the working directory, the platform, the actor
// manager.
MapSource gameMapSource();

// What the map render needs from the camera for one call: the view matrix,
// the layer matrix of a scroll factor, and the logical screen size.
struct Affine {
  double m[2][3];  // the third row is always 0 0 1
  double applyX(double x, double y) const { return m[0][0] * x + m[0][1] * y + m[0][2]; }
  double applyY(double x, double y) const { return m[1][0] * x + m[1][1] * y + m[1][2]; }
};
struct MapView {
  Affine view;
  std::function<Affine(double scroll)> layerMatrix;
  int width, height;
};

// The camera and screen as they are this frame.
MapView cameraMapView();

class CMap {
 public:
  static HostClassRecord scriptClass;

  explicit CMap(const std::string& name);
  CMap(const std::string& name, const MapSource& source);
  ~CMap();
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  // Draws layers begin <= i < end through the camera.
  void render(int layerBegin, int layerEnd) const;
  void render(int layerBegin, int layerEnd, const MapView& view) const;

  std::optional<double> findWallX(double left, double bottom, double right, double top, bool leftward) const;
  std::optional<double> findWallY(double left, double bottom, double right, double top, double x, bool upward) const;

  const std::string& name() const { return name_; }
  const std::vector<MapLayer>& layers() const { return layers_; }
  const std::vector<VerticalWall>& verticalWalls() const { return verticalWalls_; }
  const std::vector<HorizontalWall>& horizontalWalls() const { return horizontalWalls_; }
  const std::vector<Slope>& slopes() const { return slopes_; }
  const std::vector<int32_t>& tiles() const { return tiles_; }
  const std::unordered_map<std::string, std::string>& properties() const { return properties_; }
  const std::vector<int32_t>& tilesetImages() const { return tilesetImages_; }
  int tileWidth() const { return tilewidth_; }
  int tileHeight() const { return tileheight_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  friend class MapLoader;

  void renderTiles(const MapLayer& layer, const MapView& view, int& firstColumn) const;
  void renderImage(const MapLayer& layer, const MapView& view) const;

  KitPort* kit_;
  std::string name_;
  std::vector<MapLayer> layers_;
  std::vector<VerticalWall> verticalWalls_;
  std::vector<HorizontalWall> horizontalWalls_;
  std::vector<Slope> slopes_;
  std::vector<int32_t> tiles_;
  int32_t tilewidth_ = 0, tileheight_ = 0;
  int32_t width_ = 0, height_ = 0;
  std::unordered_map<std::string, std::string> properties_;
  std::vector<int32_t> tilesetImages_;
};

}  // namespace pitvane::engine
