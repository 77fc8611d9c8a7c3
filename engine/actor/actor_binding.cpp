// The script methods of CActor, bound in their fixed order (which is also
// the order of the named-parameter defaults). Argument classes are checked
// by the runtime before a method runs; indices into the box list and the
// three reaction slots are checked here and raise the runtime's index error.
#include <initializer_list>
#include <string>

#include "engine/actor/actor.h"
#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/input/command_match.h"
#include "engine/script/game_binding.h"
#include "platform/sound/sound.h"
#include "runtime/library/array.h"
#include "runtime/library/map.h"

namespace pitvane::engine {

namespace {

CActor* actorOf(const ScriptValue& self) { return hostObject<CActor>(CActor::scriptClass, self); }

// A method as scripts call it: `F` works on the actor behind the value it is
// called on. A value of another class (`CActor.getX.call(x)`) finds no
// actor: the call does nothing and answers its result type's empty value
// (0, false or nothing).
template <auto F>
struct OnActor;

template <class R, class... Args, R (*F)(CActor&, Args...)>
struct OnActor<F> {
  static R call(const ScriptValue& self, Args... args) {
    CActor* actor = actorOf(self);
    if (!actor) return R();
    return F(*actor, args...);
  }
};

bool validIndex(int32_t index, int32_t size) {
  if (index >= 0 && index < size) return true;
  raise_index_error();
  return false;
}

float getX(CActor& a) { return float(a.x); }
float getY(CActor& a) { return float(a.y); }
void setPos(CActor& a, double x, double y, bool collision) { a.setPos(x, y, collision); }
void setTexture(CActor& a, int32_t graph, int32_t wait) { a.setTexture(graph, wait); }
void setMove(CActor& a, bool setX, bool setY, double vx, double vy) { a.setMove(setX, setY, vx, vy); }
void setVectorMove(CActor& a, double angle, double speed) { a.setVectorMove(angle, speed); }
void setDirection(CActor& a, double angle) { a.setDirection(angle); }
void setBlend(CActor& a, int32_t type, int32_t value, int32_t delta) { a.setBlend(type, value, delta); }
void setScale(CActor& a, bool setX, bool setY, bool setDX, bool setDY, double x, double y, double dx, double dy) {
  a.setScale(setX, setY, setDX, setDY, x, y, dx, dy);
}
void setRotation(CActor& a, bool set, bool setDelta, double angle, double delta) {
  a.setRotation(set, setDelta, angle, delta);
}
void setFilterHSB(CActor& a, int32_t p1, int32_t p2, int32_t p3, int32_t p4) { a.setFilterHsb(p1, p2, p3, p4); }
void clearFilter(CActor& a) { a.clearFilter(); }
// A step position outside the target motion is an index error.
void transition(CActor& a, const ScriptValue& motionName, int32_t step, bool flag) {
  if (!a.transition(stringArg(motionName), step, flag)) raise_index_error();
}
ScriptValue call(CActor& a, const ScriptValue& preset, const ScriptValue& motion, double x, double y, int32_t layer,
                 int32_t turn) {
  CActor* spawned = CActorManager::instance().addFrom(a, stringArg(preset), stringArg(motion), x, y, layer, turn);
  return spawned ? spawned->value() : ScriptValue();
}
bool getCommand(CActor& a, const ScriptValue& name, int32_t pad) {
  return a.preset && matchCommand(stringArg(name), a.preset->commandTable, pad, a.turned);
}
void turn(CActor& a) { a.turn(); }
bool isTurn(CActor& a) { return a.turned; }
ScriptValue hitDetect(CActor& a, int32_t index, bool pos) {
  if (!validIndex(index, kHitBoxCount) || !a.hitBoxes[std::size_t(index)].active) return ScriptValue();
  CActorManager& manager = CActorManager::instance();
  return pos ? manager.hitPositions(a, index) : manager.hitActors(a, index);
}
void setReact(CActor& a, const ScriptValue& name, int32_t index) {
  if (validIndex(index, 3)) a.setReact(std::size_t(index), stringArg(name));
}
bool isHitMap(CActor& a, int32_t index) { return validIndex(index, 3) && a.hitMap[std::size_t(index)]; }
void setRenderLimit(CActor& a, int32_t width, int32_t height) { a.setRenderLimit(width, height); }
void setSleep(CActor& a, int32_t frames) { a.sleepFor(frames); }
ScriptValue vars(CActor& a) { return a.vars; }

// Needs no actor: the sound belongs to the library.
void playSE(const ScriptValue&, const ScriptValue& name) {
  platform::playSound(CActorLibrary::instance().soundEffect(stringArg(name)), 1, true);
}
// Answers its argument whatever the receiver, as an assignment does.
ScriptValue setVars(const ScriptValue& self, const ScriptValue& map) {
  if (CActor* a = actorOf(self)) a->vars = map;
  return map;
}

template <auto F>
void bindOnActor(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bind<&OnActor<F>::call>(klass, name, defaults);
}

template <auto F, HostClassRecord*... Classes>
void bindTypedOnActor(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bindTyped<&OnActor<F>::call, Classes...>(klass, name, defaults);
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  const ScriptValue no = ScriptValue::from_bool(false);
  const ScriptValue zero = ScriptValue::from_int(0);
  bindOnActor<&getX>(klass, "getX");
  bindOnActor<&getY>(klass, "getY");
  bindOnActor<&setPos>(klass, "setPos", {{"collision", no}});
  bindOnActor<&setTexture>(klass, "setTexture");
  bindOnActor<&setMove>(klass, "setMove");
  bindOnActor<&setVectorMove>(klass, "setVectorMove");
  bindOnActor<&setDirection>(klass, "setDirection");
  bindOnActor<&setBlend>(klass, "setBlend");
  bindOnActor<&setScale>(klass, "setScale");
  bindOnActor<&setRotation>(klass, "setRotation");
  bindOnActor<&setFilterHSB>(klass, "setFilterHSB");
  bindOnActor<&clearFilter>(klass, "clearFilter");
  bindTypedOnActor<&transition, kString, kInt, kAny>(klass, "transition");
  bindTypedOnActor<&call, kString, kString, kFloat, kFloat, kInt, kInt>(klass, "call", {{"turn", zero}});
  bindTypedOnActor<&getCommand, kString, kInt>(klass, "getCommand", {{"pad", zero}});
  bindOnActor<&turn>(klass, "turn");
  bindOnActor<&isTurn>(klass, "isTurn");
  bindOnActor<&hitDetect>(klass, "hitDetect", {{"pos", no}});
  bindTypedOnActor<&setReact, kString, kInt>(klass, "setReact");
  bindOnActor<&isHitMap>(klass, "isHitMap");
  bindOnActor<&setRenderLimit>(klass, "setRenderLimit");
  bindTyped<&playSE, kString>(klass, "playSE");
  bindOnActor<&setSleep>(klass, "sleep");
  bindOnActor<&vars>(klass, "vars");
  bindTyped<&setVars, kMap>(klass, "set_vars");
}

}  // namespace

HostClassRecord CActor::scriptClass;

void CActor::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
