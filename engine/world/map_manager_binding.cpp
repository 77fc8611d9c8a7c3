// CMapManager's script methods: argument conversion and calls on the
// singleton. CMap has no script methods of its own; a map reaches scripts
// as a handle that the manager checks (CMapManager::mapOf).
#include "engine/script/game_classes.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/world/map_manager.h"

namespace pitvane::engine {

namespace {

CMapManager& manager() { return CMapManager::instance(); }

void setMap(const ScriptValue&, const ScriptValue& name) { manager().set(textOf(name)); }

// get(): a CMap value, holding no map when none is loaded.
ScriptValue getMap(const ScriptValue&) { return manager().scriptValue(); }

void resetMap(const ScriptValue&) { manager().reset(); }

}  // namespace

void bindMapManager(Class* klass) {
  bind<&setMap>(klass, "set");
  bind<&getMap>(klass, "get");
  bind<&resetMap>(klass, "reset");
}

}  // namespace pitvane::engine
