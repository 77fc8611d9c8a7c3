// CBGM's script methods: play, stop and setVolume on the singleton.
#include "engine/script/game_binding.h"
#include "engine/sound/bgm.h"

namespace pitvane::engine {

namespace {

CBGM& bgm() { return CBGM::instance(); }

void play(const ScriptValue&, const ScriptValue& name) { bgm().play(stringArg(name)); }
void stop(const ScriptValue&) { bgm().stop(); }
void setVolume(const ScriptValue&, int32_t volume) { bgm().setVolume(volume); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bindTyped<&play, kString>(klass, "play");
  bind<&stop>(klass, "stop");
  bind<&setVolume>(klass, "setVolume");
}

}  // namespace

HostClassRecord CBGM::scriptClass;

void CBGM::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
