// The current map. The manager is the map's only owner; anything else that
// needs the map (a map-render slot) holds a weak reference.
#include "engine/world/map_manager.h"

#include "engine/script/script_class.h"

namespace pitvane::engine {

CMapManager& CMapManager::instance() {
  static CMapManager manager;
  return manager;
}

// The new map is complete (and its actors exist) before the old one's
// graphs are deleted; assigning the new pointer destroys the old map.
void CMapManager::set(const std::string& name) {
  auto next = source_ ? std::make_shared<CMap>(name, *source_) : std::make_shared<CMap>(name);
  current_ = std::move(next);
  ++serial_;
}

ScriptValue CMapManager::scriptValue() const { return handleValue(CMap::scriptClass, current_ ? serial_ : 0); }

}  // namespace pitvane::engine
