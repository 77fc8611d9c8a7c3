// CP2P's script methods: argument conversion and calls on the singleton.
#include "engine/net/p2p.h"
#include "engine/script/game_binding.h"

namespace pitvane::engine {

namespace {

CP2P& manager() { return CP2P::instance(); }

void startAccept(const ScriptValue&, int32_t port, const ScriptValue& callback) {
  manager().startAccept(port, callback);
}
void stopAccept(const ScriptValue&) { manager().stopAccept(); }
void connectTo(const ScriptValue&, const ScriptValue& host, int32_t port, const ScriptValue& callback) {
  manager().connect(stringArg(host), port, callback);
}
void disconnect(const ScriptValue&) { manager().disconnect(); }
void startKeySync(const ScriptValue&) { manager().startKeySync(); }
void stopKeySync(const ScriptValue&) { manager().stopKeySync(); }
bool isConnection(const ScriptValue&) { return manager().isConnection(); }
int32_t isKeySync(const ScriptValue&) { return manager().isKeySync(); }
void sendString(const ScriptValue&, const ScriptValue& text) { manager().sendString(stringArg(text)); }
void setRecvHandler(const ScriptValue&, const ScriptValue& handler) { manager().setRecvHandler(handler); }

// The binder proper: a function of the class would find the class's own
// members before this file's functions of the same names.
void bindMembers(Class* klass) {
  bind<&startAccept>(klass, "startAccept");
  bind<&stopAccept>(klass, "stopAccept");
  bindTyped<&connectTo, kString, kInt, kAny>(klass, "connect");
  bind<&disconnect>(klass, "disconnect");
  bind<&startKeySync>(klass, "startKeySync");
  bind<&stopKeySync>(klass, "stopKeySync");
  bind<&isConnection>(klass, "isConnection");
  bind<&isKeySync>(klass, "isKeySync");
  bindTyped<&sendString, kString>(klass, "sendString");
  bind<&setRecvHandler>(klass, "setRecvHandler");
}

}  // namespace

HostClassRecord CP2P::scriptClass;

void CP2P::bindScriptMembers(Class* klass) { bindMembers(klass); }

}  // namespace pitvane::engine
