// Game classes as script classes. Each game class has one static
// HostClassRecord; registerScriptGlobals (script_globals.cpp) fills it at
// start-up, before any script runs, with the class's script name and the
// function that binds its methods, which the runtime calls the first time a
// member lookup on the class misses.
// Game objects reach scripts as host-pointer values: the payload is the
// object's address, the class key comes from the record; they are not
// counted, so an object handed out this way must outlive every script value
// that holds it (singletons live until exit). An object that can go sooner
// is handed out as a handle instead: a number its owner checks against what
// it holds now (a CMap is named by its serial number), so a stale value
// finds nothing rather than freed memory.
#pragma once
#include <cstdint>

#include "runtime/bind/bind.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

namespace pitvane::engine {

using MemberBinder = void (*)(Class* klass);

namespace detail {
template <MemberBinder Bind>
void bindMembersOf(const ScriptValue& classValue) {
  Bind(Class::of(classValue));
}
}  // namespace detail

// Names a game class's record and gives it its member binder; a class
// without script methods passes none. Called once at start-up, before any
// script could look a member of the class up.
void registerGameClass(HostClassRecord& record, const char* name, HostClassCallback bindMembers);

// A plain `void(Class*)` binder as the record's callback.
template <MemberBinder Bind>
constexpr HostClassCallback membersOf = &detail::bindMembersOf<Bind>;

// The tag of every value of the class `record`: game objects and handles
// alike are host-pointer values carrying the class's key.
inline uint32_t hostTag(HostClassRecord& record) { return TYPE_HOST_POINTER | (record.key() << 6); }

// A handle value of the class `record` stands for: `id` in place of an
// address (0 names nothing).
inline ScriptValue handleValue(HostClassRecord& record, uint64_t id) {
  return ScriptValue::make_bits(hostTag(record), id);
}

// The id a handle value of the class `record` carries; 0 for any other
// value.
inline uint64_t handleOf(HostClassRecord& record, const ScriptValue& value) {
  return value.tag == hostTag(record) ? value.payload : 0;
}

// The script value of a game object of the class `record` stands for.
inline ScriptValue hostValue(HostClassRecord& record, const void* object) {
  return handleValue(record, reinterpret_cast<uintptr_t>(object));
}

// The native object behind a host-pointer value of the class `record`; null
// for any other value, so a method called on a value of another class (or
// through `Class.method.call(x)`) cannot reach a wrong object.
template <class T>
T* hostObject(HostClassRecord& record, const ScriptValue& value) {
  return value.tag == hostTag(record) ? value.as_pointer<T>() : nullptr;
}

// The singleton of a class as its script value: what the `get...` globals
// return.
template <class T>
ScriptValue singletonValue() {
  return hostValue(T::scriptClass, &T::instance());
}

}  // namespace pitvane::engine
