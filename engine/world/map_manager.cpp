// The current map and its script methods. The manager is the map's only
// owner; anything else that needs the map (a map-render slot) holds a weak
// reference.
#include "engine/world/map_manager.h"

#include "engine/script_calls.h"
#include "engine/script_class.h"

namespace pitvane::engine {

HostClassRecord CMapManager::scriptClass;
HostClassRecord CMap::scriptClass;

CMapManager& CMapManager::instance() {
  static CMapManager manager;
  return manager;
}

// The new map is complete (and its actors exist) before the old one's
// graphs are deleted; assigning the new pointer destroys the old map.
void CMapManager::set(const std::string& name) {
  auto next = source_ ? std::make_shared<CMap>(name, *source_) : std::make_shared<CMap>(name);
  current_ = std::move(next);
}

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

void bindMapManager(Class* klass) {
  bind<&setMap>(klass, "set");
  bind<&getMap>(klass, "get");
  bind<&resetMap>(klass, "reset");
}

const GameClass<bindMapManager> mapManagerClass(CMapManager::scriptClass, "CMapManager");
const GameClassRegistration mapClass(CMap::scriptClass, "CMap");

}  // namespace

}  // namespace pitvane::engine
