// CP2P: the peer-to-peer manager scripts see. It links two copies of the
// game over one TCP connection (the side that accepts plays player 0, the
// side that connects player 1), carries texts between their scripts and
// drives the lockstep exchange of the input step.
//
// Script values live on the main thread only: callbacks wait in a table
// keyed by operation until their result comes through the event queue, and
// the receive handler is read and written here alone. Results and texts
// reach scripts as one-shot slots on the scene manager's frame signal,
// connected when the input step drains the queue, so a link's accept or
// connect callback always runs before any text from it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/peer_session.h"
#include "runtime/core/host_class.h"
#include "runtime/core/value.h"

namespace pitvane::engine {

class CP2P final : private net::EventSink {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // p2p_binding.cpp
  // Created on first use (a script's getNetworkManager, or the first input
  // step at the latest); its creation starts the network threads, its
  // destruction at exit joins them.
  static CP2P& instance();

  void startAccept(int32_t port, const ScriptValue& callback);
  void stopAccept();
  void connect(const std::string& host, int32_t port, const ScriptValue& callback);
  void disconnect();
  void startKeySync();
  void stopKeySync();
  bool isConnection() const;
  int32_t isKeySync() const;
  // Whether a host or join request's result has yet to reach its script.
  bool awaitsLinkResult() const { return !callbacks_.empty(); }
  void sendString(const std::string& text);
  void setRecvHandler(const ScriptValue& handler);

  // The input step: hands what the network delivered to the main thread.
  void drainEvents();
  // The input step's lockstep branch: with key sync on and a peer linked,
  // the two players' words of this frame (waiting for the peer's, with the
  // window kept alive, and Esc as `escapePressed` reads it ending the
  // program); nothing otherwise, or when the link went down during the
  // wait.
  std::optional<net::PlayedWords> lockstepWords(int32_t local, const std::function<bool()>& escapePressed);

  net::PeerSession& session() { return session_; }

 private:
  CP2P() = default;
  uint64_t remember(const ScriptValue& callback);
  void onLinkResult(uint64_t operation, bool ok) override;
  void onTexts(std::vector<std::string> texts) override;
  void onLinkLost() override;

  net::PeerSession session_;
  std::unordered_map<uint64_t, ScriptValue> callbacks_;
  uint64_t nextOperation_ = 1;
  ScriptValue recvHandler_;
  // Counts setRecvHandler calls: a loss forgets only the handler it found.
  uint64_t handlerSettings_ = 0;
};

}  // namespace pitvane::engine
