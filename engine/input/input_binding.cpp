// CInput's two script methods. Words cross to scripts as signed Ints
// (button 28 reads as -2147483648) and come back as the same 32 bits.
#include "engine/input/input.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

int32_t getInputSingle(const ScriptValue&, int32_t player, bool padOnly) {
  return static_cast<int32_t>(CInput::instance().getInputSingle(player, padOnly));
}

void setKeyConfig(const ScriptValue&, int32_t player, int32_t reported, int32_t physical) {
  CInput::instance().setKeyConfig(player, static_cast<ButtonWord>(reported), static_cast<ButtonWord>(physical));
}

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&getInputSingle>(klass, "getInputSingle", {{"pad_only", ScriptValue::from_bool(false)}});
  bind<&setKeyConfig>(klass, "setKeyConfig");
}

}  // namespace

HostClassRecord CInput::scriptClass;

void CInput::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
