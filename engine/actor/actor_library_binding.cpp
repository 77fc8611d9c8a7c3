// CActorLibrary's script method: argument conversion and the call on the
// singleton.
#include "engine/actor/actor_library.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

void loadXylo(const ScriptValue&, const ScriptValue& name) { CActorLibrary::instance().loadXylo(stringArg(name)); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) { bindTyped<&loadXylo, kString>(klass, "loadXylo"); }

}  // namespace

HostClassRecord CActorLibrary::scriptClass;

void CActorLibrary::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
