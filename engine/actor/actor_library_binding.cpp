// CActorLibrary's script method: argument conversion and the call on the
// singleton.
#include "engine/actor/actor_library.h"
#include "engine/script/game_binding.h"

namespace {

void loadXylo(const ScriptValue&, const ScriptValue& name) {
  CActorLibrary::instance().loadXylo(pitvane::engine::stringArg(name));
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) { pitvane::engine::bindTyped<&loadXylo, pitvane::engine::kString>(klass, "loadXylo"); }

}  // namespace

HostClassRecord CActorLibrary::scriptClass;

void CActorLibrary::bindScriptMembers(Class* klass) { bindMembers(klass); }
