// The script methods of CActorManager and CActorLibrary.
#include <string>

#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/actor/typed_binding.h"
#include "engine/script_class.h"
#include "runtime/text/string_value.h"

namespace {

using pitvane::engine::bindTyped;

// This is the host class that the typed bindings below declare for their string arguments.
constexpr HostClassRecord* kString = &StringBody::host_class;

// Copies the string value's characters into a std::string for the manager and library calls.
std::string text(const ScriptValue& value) { return std::string(string_view_of(value)); }

// Forwards to the manager singleton and ignores the script receiver.
void init(const ScriptValue&) { CActorManager::instance().init(); }

// An unknown preset creates nothing: the result is null.
ScriptValue add(const ScriptValue&, const ScriptValue& preset, const ScriptValue& motion, int32_t layer) {
    CActor* actor = CActorManager::instance().add(text(preset), text(motion), layer);
    return actor ? actor->value() : ScriptValue();
}

ScriptValue getAllActor(const ScriptValue&) { return CActorManager::instance().allActors(); }

void bindActorManager(Class* klass) {
    bind<&init>(klass, "init");
    // The preset and motion are declared as strings and the layer as an Int, in the order add
    // takes them.
    bindTyped<&add, kString, kString, &class_record_Int>(klass, "add");
    bind<&getAllActor>(klass, "GetAllActor");
}

void loadXylo(const ScriptValue&, const ScriptValue& name) { CActorLibrary::instance().loadXylo(text(name)); }

void bindActorLibrary(Class* klass) { bindTyped<&loadXylo, kString>(klass, "loadXylo"); }

// Each object pairs a class record and its script name with that class's binder, at static
// initialisation.
const pitvane::engine::GameClass<bindActorManager> actorManagerClass(CActorManager::scriptClass, "CActorManager");
const pitvane::engine::GameClass<bindActorLibrary> actorLibraryClass(CActorLibrary::scriptClass, "CActorLibrary");

}  // namespace
