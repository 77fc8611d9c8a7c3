// CActorManager's script methods: argument conversion and calls on the
// singleton.
#include "engine/actor/actor_manager.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

CActorManager& manager() { return CActorManager::instance(); }

void init(const ScriptValue&) { manager().init(); }

// An unknown preset creates nothing: the result is null.
ScriptValue add(const ScriptValue&, const ScriptValue& preset, const ScriptValue& motion, int32_t layer) {
  CActor* actor = manager().add(stringArg(preset), stringArg(motion), layer);
  return actor ? actor->value() : ScriptValue();
}

ScriptValue getAllActor(const ScriptValue&) { return manager().allActors(); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&init>(klass, "init");
  bindTyped<&add, kString, kString, kInt>(klass, "add");
  bind<&getAllActor>(klass, "GetAllActor");
}

}  // namespace

HostClassRecord CActorManager::scriptClass;

void CActorManager::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
