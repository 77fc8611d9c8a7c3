// CCamera's script methods: argument conversion and calls on the singleton.
#include "engine/camera.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

CCamera& camera() { return CCamera::instance(); }
void setScreenSize(const ScriptValue&, int32_t w, int32_t h) { camera().setScreenSize(w, h); }
void setPos(const ScriptValue&, double x, double y) { camera().setPos(x, y); }
float getX(const ScriptValue&) { return static_cast<float>(camera().x); }
float getY(const ScriptValue&) { return static_cast<float>(camera().y); }
void setProportion(const ScriptValue&, double p) { camera().setProportion(p); }
float getProportion(const ScriptValue&) { return static_cast<float>(camera().proportion); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&setScreenSize>(klass, "setScreenSize");
  bind<&setPos>(klass, "setPos");
  bind<&getX>(klass, "getX");
  bind<&getY>(klass, "getY");
  bind<&setProportion>(klass, "setProportion");
  bind<&getProportion>(klass, "getProportion");
}

}  // namespace

HostClassRecord CCamera::scriptClass;

void CCamera::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
