// The map-render slot: draws a layer range of the map that was current when
// the slot was made. It holds the map weakly, so once that map is replaced
// or dropped (or when none was loaded) the slot draws nothing.
#include "engine/scene_slots.h"
#include "engine/world/map_manager.h"

namespace pitvane::engine {

std::function<void()> makeMapRenderSlot(int layerBegin, int layerEnd) {
  return [map = CMapManager::instance().watch(), layerBegin, layerEnd] {
    if (auto current = map.lock()) current->render(layerBegin, layerEnd);
  };
}

}  // namespace pitvane::engine
