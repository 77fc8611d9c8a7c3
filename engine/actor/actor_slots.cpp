// Placeholder actor seams until the actor part lands: no actors to update,
// draw or load.
#include "engine/scene_slots.h"

namespace pitvane::engine {

std::function<void()> makeActorUpdateSlot() { return [] {}; }
std::function<void()> makeActorRenderSlot(bool, int, int) { return [] {}; }
void createActorLibrary() {}
void loadActorLibrary() {}

}  // namespace pitvane::engine
