// Applying queued events on the main thread, and the lockstep frame.
#include "engine/net/peer_session.h"

#include <utility>

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

// A reset counts only for the link that is connected now; its answer goes
// out before any "k" line of the new session because both are sent from
// here, in this order. Keys of another session are dropped.
void PeerSession::applyLockstep(const PeerEvent& event) {
  if (const auto* keys = std::get_if<KeysEvent>(&event)) {
    if (keys->generation == sessionGeneration_) ring_.storeRemote(keys->slot, keys->keys);
  } else if (const auto* reset = std::get_if<ResetEvent>(&event)) {
    if (!reset->reply && !answerStartsSession(reset->generation)) return;
    if (reset->reply && reset->generation == requestGeneration_) {
      supersededAnswers_ += unansweredRequests_;
      unansweredRequests_ = 0;
    }
    if (!service_.beginSession(reset->generation)) return;
    sessionGeneration_ = reset->generation;
    ring_.reset();
    if (reset->reply) service_.send(encodeOkSync());
  }
}

// Only the answer to this side's latest request starts a session. When both
// sides ask at once, each resets on the other's request and the answers to
// its own are dropped: every "k" line either side sends then follows the one
// reset its peer made, where a second reset would lose the lines sent
// between the two. Answers nobody asked for reset as they always did.
bool PeerSession::answerStartsSession(uint64_t generation) {
  if (generation != requestGeneration_) return true;
  if (supersededAnswers_ > 0) {
    --supersededAnswers_;
    return false;
  }
  if (unansweredRequests_ > 1) {
    --unansweredRequests_;
    return false;
  }
  unansweredRequests_ = 0;
  return true;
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

void PeerSession::startKeySync() {
  uint64_t generation = service_.linkGeneration();
  if (!service_.send(encodeStartSync())) return;
  if (generation != requestGeneration_) {
    requestGeneration_ = generation;
    unansweredRequests_ = 0;
    supersededAnswers_ = 0;
  }
  ++unansweredRequests_;
}

// Resets are applied here as well as keys: a peer that restarts the session
// while this side waits would otherwise leave it waiting for a slot of the
// old session that never comes.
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
