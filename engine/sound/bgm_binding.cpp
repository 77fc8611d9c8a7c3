// CBGM's script methods: play, stop and setVolume on the singleton.
#include "engine/script/game_classes.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"
#include "engine/sound/bgm.h"

namespace pitvane::engine {

namespace {

CBGM* bgmOf(const ScriptValue& self) { return hostObject<CBGM>(CBGM::scriptClass, self); }

void play(const ScriptValue& self, const ScriptValue& name) {
  if (CBGM* bgm = bgmOf(self)) bgm->play(textOf(name));
}

void stop(const ScriptValue& self) {
  if (CBGM* bgm = bgmOf(self)) bgm->stop();
}

void setVolume(const ScriptValue& self, int32_t volume) {
  if (CBGM* bgm = bgmOf(self)) bgm->setVolume(volume);
}

}  // namespace

void bindBgm(Class* klass) {
  bind<&play>(klass, "play");
  bind<&stop>(klass, "stop");
  bind<&setVolume>(klass, "setVolume");
}

}  // namespace pitvane::engine
