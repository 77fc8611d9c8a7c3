// The engine's own map source: maps come from the working directory through
// the platform, and their object groups place actors through the actor
// manager.
#include "engine/actor/actor.h"
#include "engine/actor/actor_manager.h"
#include "engine/kit_port.h"
#include "engine/world/map.h"

namespace pitvane::engine {

MapSource gameMapSource() {
  return {"", &platformKit(), [](const std::string& preset, const std::string& motion, int layer, double x, double y) {
            if (CActor* actor = CActorManager::instance().add(preset, motion, layer)) {
              actor->x = x;
              actor->y = y;
            }
          }};
}

}  // namespace pitvane::engine
