// The peer-to-peer manager: script-facing operations, delivery of results
// and texts to scripts, and the lockstep wait.
#include "engine/net/p2p.h"

#include <boost/system/system_error.hpp>
#include <cstdio>

#include "engine/net/line_codec.h"
#include "engine/process_exit.h"
#include "engine/scene_manager.h"
#include "engine/script/script_calls.h"
#include "platform/timing.h"
#include "platform/quit_signal.h"
#include "platform/window.h"
#include "runtime/text/string_value.h"
#include "runtime/vm/error.h"

namespace pitvane::engine {

using net::PlayedWords;

CP2P& CP2P::instance() {
  static CP2P manager;
  return manager;
}

namespace {

// A socket that cannot be set up (a port in use, a host that is not an
// address) ends the program in order, as every uncaught library error does:
// one line on standard error, exit code 1.
[[noreturn]] void endWithSocketError(const std::string& what, const boost::system::system_error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "network: %s: %s\n", what.c_str(), error.what());
  endProcess(1);
}

// A script callback's call, with its exception printed like that of every
// other call the engine makes into scripts.
void callBack(const ScriptValue& function, std::initializer_list<ScriptValue> args) {
  callScript(function, ScriptValue(), args);
  printPendingException();
}

}  // namespace

uint64_t CP2P::remember(const ScriptValue& callback) {
  uint64_t operation = nextOperation_++;
  callbacks_[operation] = callback;
  return operation;
}

// Hosting and joining keep the receive handler: a script may set it before
// it links; only a disconnect forgets it.
void CP2P::startAccept(int32_t port, const ScriptValue& callback) {
  uint64_t operation = remember(callback);
  try {
    session_.service().startAccept(port, operation);
  } catch (const boost::system::system_error& error) {
    endWithSocketError("cannot accept on port " + std::to_string(port), error);
  }
}

void CP2P::stopAccept() { session_.service().stopAccept(); }

void CP2P::connect(const std::string& host, int32_t port, const ScriptValue& callback) {
  uint64_t operation = remember(callback);
  try {
    session_.service().connect(host, port, operation);
  } catch (const boost::system::system_error& error) {
    endWithSocketError("cannot connect to \"" + host + "\" port " + std::to_string(port), error);
  }
}

void CP2P::disconnect() {
  recvHandler_ = ScriptValue();
  session_.service().disconnect();
}

void CP2P::startKeySync() { session_.startKeySync(); }
void CP2P::stopKeySync() { session_.service().stopKeySync(); }
bool CP2P::isConnection() const { return session_.service().role() != net::kNoRole; }

int32_t CP2P::isKeySync() const {
  int32_t role = session_.service().role();
  return session_.service().keySync() ? role : net::kNoRole;
}

// A text that cannot reach the peer as one text is refused whether or not a
// peer is linked, so a script learns of it the first time it tries.
void CP2P::sendString(const std::string& text) {
  if (std::optional<std::string> refusal = net::textRefusal(text)) {
    raise_error("RuntimeError", "", {{"message", ScriptString::make(refusal->data(), uint32_t(refusal->size()))}});
    return;
  }
  session_.service().send(net::encodeText(text));
}

void CP2P::setRecvHandler(const ScriptValue& handler) {
  recvHandler_ = handler;
  ++handlerSettings_;
}

void CP2P::drainEvents() { session_.drain(*this); }

// The callback leaves the table when its slot runs; a slot that a script's
// clearSlot dropped takes its callback's notification with it.
void CP2P::onLinkResult(uint64_t operation, bool ok) {
  CSceneManager::instance().connectOneShot([this, operation, ok] {
    auto found = callbacks_.find(operation);
    if (found == callbacks_.end()) return;
    ScriptValue callback = found->second;
    callbacks_.erase(found);
    callBack(callback, {ScriptValue::from_bool(ok)});
  });
}

// One slot for the whole batch: a slot per text made a peer's flood cost
// the frame signal a connection each. The handler is read again for every
// text, the one stored at that moment, so a handler that replaces itself
// takes effect from the next text on, as with one slot per text.
void CP2P::onTexts(std::vector<std::string> texts) {
  CSceneManager::instance().connectOneShot([this, texts = std::move(texts)] {
    for (const std::string& text : texts) {
      ScriptValue handler = recvHandler_;
      callBack(handler, {ScriptString(text.data(), uint32_t(text.size()))});
    }
  });
}

// Texts that arrived before the break are the peer's data: they reach the
// handler as their slot runs, so the handler is forgotten in a slot of its
// own, behind theirs. A handler a script set after the loss was taken is
// for a newer link and stays.
void CP2P::onLinkLost() {
  CSceneManager::instance().connectOneShot([this, handlerSet = handlerSettings_] {
    if (handlerSettings_ == handlerSet) recvHandler_ = ScriptValue();
  });
}

// The wait sleeps 1 ms and pumps window messages between tries, so the
// window stays responsive; a window closed or Esc pressed meanwhile ends the
// program as the frame loop and the input step would.
std::optional<PlayedWords> CP2P::lockstepWords(int32_t local, const std::function<bool()>& escapePressed) {
  if (!session_.lockstepOn()) return std::nullopt;
  return session_.exchange(local, [&escapePressed] {
    pitvane::platform::sleepMilliseconds(1);
    if (pitvane::platform::processMessages() == -1) endProcess(pitvane::platform::quitStatus());
    if (escapePressed()) endProcess(0);
  });
}

}  // namespace pitvane::engine
