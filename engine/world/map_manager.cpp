// The current map and its script methods. The manager is the map's only
// owner; anything else that needs the map (a map-render slot) holds a weak
// reference.
#include "engine/world/map_manager.h"

#include "engine/script_class.h"
#include "runtime/text/string_value.h"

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

// set(name String): the name's class is checked before the call, like every
// typed parameter.
void setThunk(NativeCallArgs* a) {
  if (CMapManager* manager = managerOf(a->self)) manager->set(std::string(string_view_of(a->args[0])));
}
constexpr HostClassRecord* const kSetClasses[] = {&class_record_Any, &StringBody::host_class, nullptr};
constexpr NativeMethodDescriptor kSetDescriptor{setThunk, kSetClasses, 1, 1, 0, 0};

// get(): a CMap value, holding no map when none is loaded.
ScriptValue getMap(const ScriptValue& self) {
  CMapManager* manager = managerOf(self);
  return hostValue(CMap::scriptClass, manager ? manager->get() : nullptr);
}

void resetMap(const ScriptValue& self) {
  if (CMapManager* manager = managerOf(self)) manager->reset();
}

void bindMapManager(Class* klass) {
  bind_method(klass, ScriptIdentifier("set"), &kSetDescriptor);
  bind<&getMap>(klass, "get");
  bind<&resetMap>(klass, "reset");
}

const GameClass<bindMapManager> mapManagerClass(CMapManager::scriptClass, "CMapManager");
const GameClassRegistration mapClass(CMap::scriptClass, "CMap");

}  // namespace

}  // namespace pitvane::engine
