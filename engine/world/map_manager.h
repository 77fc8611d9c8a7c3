// CMapManager: the singleton that owns the current map. Scripts load, fetch
// and drop it; actor movement asks its walls; map-render slots keep a weak
// reference to the map they were made for, so a map that is replaced or
// dropped is never drawn again.
#pragma once
#include <memory>
#include <string>

#include "engine/world/map.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CMapManager {
 public:
  static HostClassRecord scriptClass;
  static CMapManager& instance();

  CMapManager() = default;
  explicit CMapManager(MapSource source) : source_(std::move(source)) {}

  // Builds the named map (spawning its actors) before the previous one is
  // destroyed, then makes it current.
  void set(const std::string& name);
  // The current map, or null.
  CMap* get() const { return current_.get(); }
  // A reference that does not keep the map alive.
  std::weak_ptr<const CMap> watch() const { return current_; }
  // Destroys the current map, if any.
  void reset() { current_.reset(); }

 private:
  std::optional<MapSource> source_;
  std::shared_ptr<CMap> current_;
};

}  // namespace pitvane::engine
