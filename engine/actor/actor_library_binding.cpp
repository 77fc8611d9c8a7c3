// CActorLibrary's script method: argument conversion and the call on the
// singleton.
#include <string>

#include "engine/actor/actor_library.h"
#include "engine/script/game_classes.h"
#include "engine/script/script_class.h"
#include "engine/script/typed_binding.h"
#include "runtime/text/string_value.h"

namespace {

void loadXylo(const ScriptValue&, const ScriptValue& name) {
  CActorLibrary::instance().loadXylo(std::string(string_view_of(name)));
}

}  // namespace

namespace pitvane::engine {

void bindActorLibrary(Class* klass) { bindTyped<&loadXylo, &StringBody::host_class>(klass, "loadXylo"); }

}  // namespace pitvane::engine
