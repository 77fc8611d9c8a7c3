// CSceneManager's script methods: argument conversion and calls on the
// singleton.
#include "engine/scene_manager.h"
#include "engine/script/game_classes.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"

namespace {

CSceneManager& manager() { return CSceneManager::instance(); }

void changeScene(const ScriptValue&, const ScriptValue& name) { manager().changeScene(pitvane::engine::textOf(name)); }
void addSlotActorUpdate(const ScriptValue&, int32_t layer) { manager().addSlotActorUpdate(layer); }
void addSlotActorRender(const ScriptValue&, int32_t layer, bool sort, int32_t high, int32_t low) {
  manager().addSlotActorRender(layer, sort, high, low);
}
void addSlotMapRender(const ScriptValue&, int32_t layer, int32_t layerBegin, int32_t layerEnd) {
  manager().addSlotMapRender(layer, layerBegin, layerEnd);
}
void removeSlot(const ScriptValue&, int32_t layer) { manager().removeSlot(layer); }
void clearSlot(const ScriptValue&) { manager().clearSlot(); }

}  // namespace

namespace pitvane::engine {

void bindSceneManager(Class* klass) {
  bind<&changeScene>(klass, "changeScene");
  bind<&addSlotActorUpdate>(klass, "addSlotActorUpdate");
  bind<&addSlotActorRender>(klass, "addSlotActorRender");
  bind<&addSlotMapRender>(klass, "addSlotMapRender",
                          {{"layer_begin", ScriptValue::from_int(0)}, {"layer_end", ScriptValue::from_int(1000)}});
  bind<&removeSlot>(klass, "removeSlot");
  bind<&clearSlot>(klass, "clearSlot");
}

}  // namespace pitvane::engine
