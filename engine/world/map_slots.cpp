// Placeholder map seam until the map part lands: no map to draw.
#include "engine/scene_slots.h"

namespace pitvane::engine {

std::function<void()> makeMapRenderSlot(int, int) { return [] {}; }

}  // namespace pitvane::engine
