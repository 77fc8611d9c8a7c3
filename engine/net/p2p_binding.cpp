// CP2P's script methods: argument conversion and calls on the singleton.
#include "engine/net/p2p.h"
#include "engine/script/game_classes.h"
#include "engine/script/script_calls.h"
#include "engine/script/script_class.h"

namespace pitvane::engine {

namespace {

CP2P& manager() { return CP2P::instance(); }

void startAccept(const ScriptValue&, int32_t port, const ScriptValue& callback) {
  manager().startAccept(port, callback);
}
void stopAccept(const ScriptValue&) { manager().stopAccept(); }
void connect(const ScriptValue&, const ScriptValue& host, int32_t port, const ScriptValue& callback) {
  manager().connect(pitvane::engine::textOf(host), port, callback);
}
void disconnect(const ScriptValue&) { manager().disconnect(); }
void startKeySync(const ScriptValue&) { manager().startKeySync(); }
void stopKeySync(const ScriptValue&) { manager().stopKeySync(); }
bool isConnection(const ScriptValue&) { return manager().isConnection(); }
int32_t isKeySync(const ScriptValue&) { return manager().isKeySync(); }
void sendString(const ScriptValue&, const ScriptValue& text) { manager().sendString(pitvane::engine::textOf(text)); }
void setRecvHandler(const ScriptValue&, const ScriptValue& handler) { manager().setRecvHandler(handler); }

}  // namespace

void bindP2P(Class* klass) {
  bind<&startAccept>(klass, "startAccept");
  bind<&stopAccept>(klass, "stopAccept");
  bind<&connect>(klass, "connect");
  bind<&disconnect>(klass, "disconnect");
  bind<&startKeySync>(klass, "startKeySync");
  bind<&stopKeySync>(klass, "stopKeySync");
  bind<&isConnection>(klass, "isConnection");
  bind<&isKeySync>(klass, "isKeySync");
  bind<&sendString>(klass, "sendString");
  bind<&setRecvHandler>(klass, "setRecvHandler");
}

}  // namespace pitvane::engine
