// CMapManager's script methods: argument conversion and calls on the
// manager the value names. CMap has no script methods of its own.
#include "engine/script/game_classes.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/world/map_manager.h"

namespace pitvane::engine {

namespace {

CMapManager* managerOf(const ScriptValue& self) { return hostObject<CMapManager>(CMapManager::scriptClass, self); }

void setMap(const ScriptValue& self, const ScriptValue& name) {
  if (CMapManager* manager = managerOf(self)) manager->set(textOf(name));
}

// get(): a CMap value, holding no map when none is loaded.
ScriptValue getMap(const ScriptValue& self) {
  CMapManager* manager = managerOf(self);
  return hostValue(CMap::scriptClass, manager ? manager->get() : nullptr);
}

void resetMap(const ScriptValue& self) {
  if (CMapManager* manager = managerOf(self)) manager->reset();
}

}  // namespace

void bindMapManager(Class* klass) {
  bind<&setMap>(klass, "set");
  bind<&getMap>(klass, "get");
  bind<&resetMap>(klass, "reset");
}

}  // namespace pitvane::engine
