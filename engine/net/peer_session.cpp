// Applying queued events on the main thread, and the lockstep frame.
#include "engine/net/peer_session.h"

#include <utility>

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

// A reset counts only for the link that is connected now; its answer goes
// out before any "k" line of the new session because both are sent from
// here, in this order. Keys of another session are dropped. While a session
// runs, "start_sync" and "ok_sync" change nothing and are not answered: a
// reset taken mid-session cannot be matched by the peer at the same frame
// (its "k" lines of the old session are still on the way and would land in
// the new ring), so the two copies would play different words.
void PeerSession::applyLockstep(const PeerEvent& event) {
  if (const auto* keys = std::get_if<KeysEvent>(&event)) {
    if (keys->generation == sessionGeneration_) ring_.storeRemote(keys->slot, keys->keys);
  } else if (const auto* reset = std::get_if<ResetEvent>(&event)) {
    if (sessionRuns(reset->generation)) return;
    if (!service_.beginSession(reset->generation)) return;
    sessionGeneration_ = reset->generation;
    ring_.reset();
    if (reset->reply) service_.send(encodeOkSync());
  }
}

bool PeerSession::sessionRuns(uint64_t generation) const {
  return service_.keySync() && sessionGeneration_ == generation;
}

// Consecutive texts go to the sink together; a result or a loss between
// them ends the batch, so the sink sees all three kinds in arrival order.
// A loss reaches the sink only while no newer link has been made.
void PeerSession::drain(EventSink& sink) {
  std::vector<std::string> texts;
  auto handTexts = [&] {
    if (!texts.empty()) sink.onTexts(std::exchange(texts, {}));
  };
  for (PeerEvent& event : events_.takeThroughLinkResult()) {
    if (isLockstepEvent(event)) {
      applyLockstep(event);
    } else if (auto* text = std::get_if<TextEvent>(&event)) {
      texts.push_back(std::move(text->text));
    } else if (auto* result = std::get_if<LinkResultEvent>(&event)) {
      handTexts();
      sink.onLinkResult(result->operation, result->ok);
    } else if (const auto* lost = std::get_if<LinkLostEvent>(&event)) {
      handTexts();
      // Generations only grow and no link is 0: a link made since this one
      // broke has a higher number, and the loss is no longer news to it.
      if (service_.linkGeneration() <= lost->generation) sink.onLinkLost();
    }
  }
  handTexts();
}

// Both sides reset once, each on the first "start_sync" or "ok_sync" it
// takes outside a session: when both ask at once, each resets on the
// other's request and ignores the answer to its own.
void PeerSession::startKeySync() {
  if (lockstepOn()) return;
  service_.send(encodeStartSync());
}

// Resets are taken here as well as keys, in queue order, so no key passes
// a reset that came before it (during a session they change nothing).
std::optional<KeyPair> PeerSession::fetchKeys() {
  for (const PeerEvent& event : events_.takeLockstep()) applyLockstep(event);
  return ring_.take();
}

// Without TCP keepalive a peer that vanished without closing is never
// reported, and a peer may stay connected and send nothing: the silence
// limit is what ends such a wait.
std::optional<PlayedWords> PeerSession::exchange(int32_t local, const std::function<void()>& idle) {
  int32_t slot = ring_.sendSlot();
  ring_.storeLocal(slot, local);
  service_.send(encodeKeys(local, slot));
  std::optional<std::chrono::steady_clock::time_point> waitStart;
  for (;;) {
    int32_t role = service_.role();
    if (role == kNoRole) return std::nullopt;
    if (std::optional<KeyPair> pair = fetchKeys()) {
      PlayedWords words{};
      words[role] = pair->local;
      words[1 - role] = pair->remote;
      return words;
    }
    auto now = std::chrono::steady_clock::now();
    if (!waitStart) {
      ++waitedFrames_;
      waitStart = now;
    } else if (now - *waitStart > silenceLimit_) {
      service_.breakLink();
      return std::nullopt;
    }
    idle();
  }
}

}  // namespace pitvane::engine::net
