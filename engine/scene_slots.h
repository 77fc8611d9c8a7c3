// The seams between the engine's core and the parts it drives without
// knowing them: the bound calls the scene manager connects to its frame
// signal, and the actor library's start-up steps. Each part defines its own
// (actors in actor/actor_slots.cpp, maps in world/map_slots.cpp).
#pragma once
#include <functional>

namespace pitvane::engine {

// Every actor's update, once per frame.
std::function<void()> makeActorUpdateSlot();
// Drawing the actors on layers from `high` down to `low`, the list sorted
// first when `sort`.
std::function<void()> makeActorRenderSlot(bool sort, int high, int low);
// Drawing the map layers [layerBegin, layerEnd) of the map loaded now.
std::function<void()> makeMapRenderSlot(int layerBegin, int layerEnd);

// Start-up: the actor library singleton is created right after the script
// globals are registered (so it is destroyed after the exit handler runs).
void createActorLibrary();
// Start-up, after the global script: every actor folder, then the actors'
// textures and the sound-effect table.
void loadActorLibrary();

}  // namespace pitvane::engine
