// CMapManager's script methods: argument conversion and calls on the
// singleton. CMap has no script methods of its own; a map reaches scripts
// as a handle, the serial number of the manager's current map.
#include "engine/script/game_binding.h"
#include "engine/world/map_manager.h"

namespace pitvane::engine {

namespace {

CMapManager& manager() { return CMapManager::instance(); }

void setMap(const ScriptValue&, const ScriptValue& name) { manager().set(stringArg(name)); }

// get(): a CMap value, holding no map when none is loaded.
ScriptValue getMap(const ScriptValue&) { return manager().scriptValue(); }

void resetMap(const ScriptValue&) { manager().reset(); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bindTyped<&setMap, kString>(klass, "set");
  bind<&getMap>(klass, "get");
  bind<&resetMap>(klass, "reset");
}

}  // namespace

HostClassRecord CMap::scriptClass;
HostClassRecord CMapManager::scriptClass;

void CMapManager::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
