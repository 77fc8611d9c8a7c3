// CActorManager's script methods: argument conversion and calls on the
// singleton.
#include <string>

#include "engine/actor/actor_manager.h"
#include "engine/script/game_classes.h"
#include "engine/script/script_class.h"
#include "engine/script/typed_binding.h"
#include "runtime/text/string_value.h"

namespace {

constexpr HostClassRecord* kString = &StringBody::host_class;

std::string text(const ScriptValue& value) { return std::string(string_view_of(value)); }

void init(const ScriptValue&) { CActorManager::instance().init(); }

// An unknown preset creates nothing: the result is null.
ScriptValue add(const ScriptValue&, const ScriptValue& preset, const ScriptValue& motion, int32_t layer) {
  CActor* actor = CActorManager::instance().add(text(preset), text(motion), layer);
  return actor ? actor->value() : ScriptValue();
}

ScriptValue getAllActor(const ScriptValue&) { return CActorManager::instance().allActors(); }

}  // namespace

namespace pitvane::engine {

void bindActorManager(Class* klass) {
  bind<&init>(klass, "init");
  bindTyped<&add, kString, kString, &class_record_Int>(klass, "add");
  bind<&getAllActor>(klass, "GetAllActor");
}

}  // namespace pitvane::engine
