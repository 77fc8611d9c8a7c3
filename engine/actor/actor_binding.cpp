// The script methods of CActor, bound in their fixed order (which is also
// the order of the named-parameter defaults). Argument classes are checked
// by the runtime before a method runs; indices into the box list and the
// three reaction slots are checked here and raise the runtime's index error.
#include <string>

#include "engine/actor/actor.h"
#include "engine/actor/actor_library.h"
#include "engine/actor/actor_manager.h"
#include "engine/input/command_match.h"
#include "engine/script/game_binding.h"
#include "engine/script/script_calls.h"
#include "platform/draw/filter.h"
#include "platform/sound/sound.h"
#include "runtime/library/array.h"
#include "runtime/library/map.h"

namespace pitvane::engine {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

CActor* actorOf(const ScriptValue& self) { return hostObject<CActor>(CActor::scriptClass, self); }

bool validIndex(int32_t index, int32_t size) {
  if (index >= 0 && index < size) return true;
  raise_index_error();
  return false;
}

float getX(const ScriptValue& self) {
  CActor* a = actorOf(self);
  return a ? float(a->x) : 0.0f;
}
float getY(const ScriptValue& self) {
  CActor* a = actorOf(self);
  return a ? float(a->y) : 0.0f;
}
void setPos(const ScriptValue& self, double x, double y, bool collision) {
  if (CActor* a = actorOf(self)) a->setPos(x, y, collision);
}
void setTexture(const ScriptValue& self, int32_t graph, int32_t wait) {
  if (CActor* a = actorOf(self)) a->setTexture(graph, wait);
}
void setMove(const ScriptValue& self, bool setX, bool setY, double vx, double vy) {
  if (CActor* a = actorOf(self)) a->setMove(setX, setY, vx, vy);
}
void setVectorMove(const ScriptValue& self, double angle, double speed) {
  if (CActor* a = actorOf(self)) {
    a->vectorAngle = angle * kDegreesToRadians;
    a->vectorSpeed = speed;
  }
}
void setDirection(const ScriptValue& self, double angle) {
  if (CActor* a = actorOf(self)) a->vectorAngle = angle * kDegreesToRadians;
}
void setBlend(const ScriptValue& self, int32_t type, int32_t value, int32_t delta) {
  if (CActor* a = actorOf(self)) a->setBlend(type, value, delta);
}
void setScale(const ScriptValue& self, bool setX, bool setY, bool setDX, bool setDY, double x, double y, double dx,
              double dy) {
  CActor* a = actorOf(self);
  if (!a) return;
  if (setX) a->scaleX = x;
  if (setY) a->scaleY = y;
  if (setDX) a->scaleDX = dx;
  if (setDY) a->scaleDY = dy;
}
void setRotation(const ScriptValue& self, bool set, bool setDelta, double angle, double delta) {
  CActor* a = actorOf(self);
  if (!a) return;
  if (set) a->rotation = angle;
  if (setDelta) a->rotationDelta = delta;
}
void setFilterHSB(const ScriptValue& self, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  if (CActor* a = actorOf(self))
    a->filter = [p1, p2, p3, p4](CActor&, int source, int target) {
      pitvane::platform::graphFilterBlt(source, target, pitvane::platform::kFilterHsb, p1, p2, p3, p4);
    };
}
void clearFilter(const ScriptValue& self) {
  if (CActor* a = actorOf(self)) a->filter = nullptr;
}
// A step position outside the target motion is an index error.
void transition(const ScriptValue& self, const ScriptValue& motionName, int32_t step, bool flag) {
  CActor* a = actorOf(self);
  if (a && !a->transition(stringArg(motionName), step, flag)) raise_index_error();
}
ScriptValue call(const ScriptValue& self, const ScriptValue& preset, const ScriptValue& motion, double x, double y,
                 int32_t layer, int32_t turn) {
  CActor* a = actorOf(self);
  if (!a) return ScriptValue();
  CActor* spawned = CActorManager::instance().addFrom(*a, stringArg(preset), stringArg(motion), x, y, layer, turn);
  return spawned ? spawned->value() : ScriptValue();
}
bool getCommand(const ScriptValue& self, const ScriptValue& name, int32_t pad) {
  CActor* a = actorOf(self);
  if (!a || !a->preset) return false;
  return matchCommand(stringArg(name), a->preset->commandTable, pad, a->turned);
}
void turn(const ScriptValue& self) {
  if (CActor* a = actorOf(self)) a->turn();
}
bool isTurn(const ScriptValue& self) {
  CActor* a = actorOf(self);
  return a && a->turned;
}
ScriptValue hitDetect(const ScriptValue& self, int32_t index, bool pos) {
  CActor* a = actorOf(self);
  if (!a || !validIndex(index, kHitBoxCount)) return ScriptValue();
  if (!a->hitBoxes[std::size_t(index)].active) return ScriptValue();
  CActorManager& manager = CActorManager::instance();
  return pos ? manager.hitPositions(*a, index) : manager.hitActors(*a, index);
}
void setReact(const ScriptValue& self, const ScriptValue& name, int32_t index) {
  CActor* a = actorOf(self);
  if (!a || !validIndex(index, 3)) return;
  a->react[std::size_t(index)] =
      scriptMember(a->preset ? a->preset->scriptCode : ScriptValue(), stringArg(name).c_str());
}
bool isHitMap(const ScriptValue& self, int32_t index) {
  CActor* a = actorOf(self);
  if (!a || !validIndex(index, 3)) return false;
  return a->hitMap[std::size_t(index)];
}
void setRenderLimit(const ScriptValue& self, int32_t width, int32_t height) {
  if (CActor* a = actorOf(self)) {
    a->renderWidth = width;
    a->renderHeight = height;
  }
}
void playSE(const ScriptValue&, const ScriptValue& name) {
  pitvane::platform::playSound(CActorLibrary::instance().soundEffect(stringArg(name)), 1, true);
}
void setSleep(const ScriptValue& self, int32_t frames) {
  if (CActor* a = actorOf(self)) a->sleep = frames;
}
ScriptValue vars(const ScriptValue& self) {
  CActor* a = actorOf(self);
  return a ? a->vars : ScriptValue();
}
ScriptValue setVars(const ScriptValue& self, const ScriptValue& map) {
  if (CActor* a = actorOf(self)) a->vars = map;
  return map;
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  const ScriptValue no = ScriptValue::from_bool(false);
  const ScriptValue zero = ScriptValue::from_int(0);
  bind<&getX>(klass, "getX");
  bind<&getY>(klass, "getY");
  bind<&setPos>(klass, "setPos", {{"collision", no}});
  bind<&setTexture>(klass, "setTexture");
  bind<&setMove>(klass, "setMove");
  bind<&setVectorMove>(klass, "setVectorMove");
  bind<&setDirection>(klass, "setDirection");
  bind<&setBlend>(klass, "setBlend");
  bind<&setScale>(klass, "setScale");
  bind<&setRotation>(klass, "setRotation");
  bind<&setFilterHSB>(klass, "setFilterHSB");
  bind<&clearFilter>(klass, "clearFilter");
  bindTyped<&transition, kString, kInt, kAny>(klass, "transition");
  bindTyped<&call, kString, kString, kFloat, kFloat, kInt, kInt>(klass, "call", {{"turn", zero}});
  bindTyped<&getCommand, kString, kInt>(klass, "getCommand", {{"pad", zero}});
  bind<&turn>(klass, "turn");
  bind<&isTurn>(klass, "isTurn");
  bind<&hitDetect>(klass, "hitDetect", {{"pos", no}});
  bindTyped<&setReact, kString, kInt>(klass, "setReact");
  bind<&isHitMap>(klass, "isHitMap");
  bind<&setRenderLimit>(klass, "setRenderLimit");
  bindTyped<&playSE, kString>(klass, "playSE");
  bind<&setSleep>(klass, "sleep");
  bind<&vars>(klass, "vars");
  bindTyped<&setVars, kMap>(klass, "set_vars");
}

}  // namespace

HostClassRecord CActor::scriptClass;

void CActor::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
