// CMapManager: the singleton that owns the current map. Scripts load, fetch
// and drop it; actor movement asks its walls; map-render slots keep a weak
// reference to the map they were made for, so a map that is replaced or
// dropped is never drawn again. Scripts hold a map as a handle, never as its
// address, for the same reason.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/world/map.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

namespace pitvane::engine {

class CMapManager {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // map_manager_binding.cpp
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

  // The current map as a CMap script value: the map's serial number, so a
  // value kept after set() or reset() names a map that is gone, not freed
  // memory. With no map, a value that names none. A value names the current
  // map while its handle equals this value's nonzero handle (no CMap method
  // takes a map from a value yet).
  ScriptValue scriptValue() const;

 private:
  std::optional<MapSource> source_;
  std::shared_ptr<CMap> current_;
  // The last serial given, the current map's while there is one; serials
  // are never reused, and 0 names no map.
  uint64_t serial_ = 0;
};

// A map-render slot for the map `manager` holds now (see scene_slots.h).
std::function<void()> makeMapRenderSlot(const CMapManager& manager, int layerBegin, int layerEnd);

}  // namespace pitvane::engine
