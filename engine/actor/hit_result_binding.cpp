// HitResult's six accessors: argument conversion and field access.
#include "engine/actor/actor.h"
#include "engine/actor/hit_result.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

// A method reached through another class's value finds no HitResult and
// answers nothing.
ScriptValue actorOf(const ScriptValue& self) {
  HitResult* r = HitResult::of(self);
  return r ? r->actor : ScriptValue::undefined();
}
ScriptValue setActor(const ScriptValue& self, const ScriptValue& actor) {
  if (HitResult* r = HitResult::of(self)) r->actor = actor;
  return actor;
}
float xOf(const ScriptValue& self) {
  HitResult* r = HitResult::of(self);
  return r ? float(r->x) : 0.0f;
}
float setX(const ScriptValue& self, double value) {
  if (HitResult* r = HitResult::of(self)) r->x = value;
  return float(value);
}
float yOf(const ScriptValue& self) {
  HitResult* r = HitResult::of(self);
  return r ? float(r->y) : 0.0f;
}
float setY(const ScriptValue& self, double value) {
  if (HitResult* r = HitResult::of(self)) r->y = value;
  return float(value);
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&actorOf>(klass, "actor");
  bindTyped<&setActor, &CActor::scriptClass>(klass, "set_actor");
  bind<&xOf>(klass, "x");
  bind<&setX>(klass, "set_x");
  bind<&yOf>(klass, "y");
  bind<&setY>(klass, "set_y");
}

}  // namespace

HostClassRecord HitResult::scriptClass;

void HitResult::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
