// The binders of the game classes' script methods, one per class, each
// defined in the class's binding file (camera_binding.cpp beside camera.cpp
// and so on) and named together in game_classes.cpp.
#pragma once

class Class;

namespace pitvane::engine {

void bindActor(Class* klass);
void bindHitResult(Class* klass);
void bindActorManager(Class* klass);
void bindActorLibrary(Class* klass);
void bindCamera(Class* klass);
void bindMapManager(Class* klass);
void bindBgm(Class* klass);
void bindSceneManager(Class* klass);
void bindP2P(Class* klass);
void bindInput(Class* klass);
void bindRandom(Class* klass);

}  // namespace pitvane::engine
