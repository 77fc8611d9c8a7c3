// CRandom's script methods: argument conversion and calls on the singleton.
#include "engine/random.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

void setSeed(const ScriptValue&, int32_t seed) { CRandom::instance().SetSeed(seed); }
float get(const ScriptValue&, double min, double max) {
  return CRandom::instance().Get(static_cast<float>(min), static_cast<float>(max));
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&setSeed>(klass, "SetSeed");
  bind<&get>(klass, "Get");
}

}  // namespace

HostClassRecord CRandom::scriptClass;

void CRandom::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
