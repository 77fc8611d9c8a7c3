// CSceneManager's script methods: argument conversion and calls on the
// singleton.
#include "engine/scene_manager.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

CSceneManager& manager() { return CSceneManager::instance(); }

void changeScene(const ScriptValue&, const ScriptValue& name) { manager().changeScene(stringArg(name)); }
void addSlotActorUpdate(const ScriptValue&, int32_t layer) { manager().addSlotActorUpdate(layer); }
void addSlotActorRender(const ScriptValue&, int32_t layer, bool sort, int32_t high, int32_t low) {
  manager().addSlotActorRender(layer, sort, high, low);
}
void addSlotMapRender(const ScriptValue&, int32_t layer, int32_t layerBegin, int32_t layerEnd) {
  manager().addSlotMapRender(layer, layerBegin, layerEnd);
}
void removeSlot(const ScriptValue&, int32_t layer) { manager().removeSlot(layer); }
void clearSlot(const ScriptValue&) { manager().clearSlot(); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bindTyped<&changeScene, kString>(klass, "changeScene");
  bind<&addSlotActorUpdate>(klass, "addSlotActorUpdate");
  bind<&addSlotActorRender>(klass, "addSlotActorRender");
  bind<&addSlotMapRender>(klass, "addSlotMapRender",
                          {{"layer_begin", ScriptValue::from_int(0)}, {"layer_end", ScriptValue::from_int(1000)}});
  bind<&removeSlot>(klass, "removeSlot");
  bind<&clearSlot>(klass, "clearSlot");
}

}  // namespace

HostClassRecord CSceneManager::scriptClass;

void CSceneManager::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
