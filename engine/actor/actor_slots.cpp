// The bound calls the scene manager connects for actors.
#include "engine/scene_slots.h"

#include "engine/actor/actor_manager.h"

namespace pitvane::engine {

std::function<void()> makeActorUpdateSlot() {
  return [] { CActorManager::instance().update(); };
}

std::function<void()> makeActorRenderSlot(bool sort, int high, int low) {
  return [sort, high, low] { CActorManager::instance().render(sort, high, low); };
}

}  // namespace pitvane::engine
