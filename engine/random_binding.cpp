// CRandom's script methods: argument conversion and calls on the singleton.
#include "engine/random.h"
#include "engine/script/game_classes.h"
#include "engine/script/script_class.h"

namespace {

void setSeed(const ScriptValue&, int32_t seed) { CRandom::instance().SetSeed(seed); }
float get(const ScriptValue&, double min, double max) {
  return CRandom::instance().Get(static_cast<float>(min), static_cast<float>(max));
}

}  // namespace

namespace pitvane::engine {

void bindRandom(Class* klass) {
  bind<&setSeed>(klass, "SetSeed");
  bind<&get>(klass, "Get");
}

}  // namespace pitvane::engine
