// The main thread's half of the peer link, free of scripts and windows: the
// event queue, the socket service, and the lockstep ring. Lockstep events
// (keys, resets) are applied here in queue order; link results, texts and
// lost links are handed to a sink, which is where scripts come in.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/event_fifo.h"
#include "engine/net/lockstep_ring.h"
#include "engine/net/peer_service.h"

namespace pitvane::engine::net {

// Texts that arrive together come as one batch, in order: however many a
// frame brings, handing them on costs the sink one step.
class EventSink {
 public:
  virtual void onLinkResult(uint64_t operation, bool ok) = 0;
  virtual void onTexts(std::vector<std::string> texts) = 0;
  virtual void onLinkLost() = 0;

 protected:
  ~EventSink() = default;
};

// The two players' words of one lockstep frame, indexed by player.
using PlayedWords = std::array<int32_t, 2>;

// How long one frame waits for the peer's keys before the peer counts as
// gone (stated in README.md). A playing peer sends keys every frame, so only
// a peer that has stopped (hung, vanished without closing, or hostile) stays
// silent this long.
inline constexpr std::chrono::milliseconds kDefaultPeerSilence{10000};

class PeerSession {
 public:
  PeerSession() : service_(events_) {}

  PeerService& service() { return service_; }
  const PeerService& service() const { return service_; }

  // Every queued event in arrival order: lockstep events applied, the rest
  // given to the sink.
  void drain(EventSink& sink);
  // Key synchronisation is on and a peer is linked: the frame's words come
  // from the exchange.
  bool lockstepOn() const { return service_.keySync() && service_.role() != kNoRole; }
  // Asks the peer to start a session (it resets, answers, and this side
  // resets on the answer). Nothing without a connection, nor while a
  // session runs: a session runs until stopKeySync or the link's end.
  void startKeySync();
  // Stores and sends this frame's local word, then waits for the peer's word
  // of the frame being played, calling `idle` between tries. The words by
  // player, or nothing when the link went down during the wait (the frame
  // then reads its input locally). A wait longer than the silence limit
  // drops the link as a network failure would.
  std::optional<PlayedWords> exchange(int32_t local, const std::function<void()>& idle);
  void setSilenceLimit(std::chrono::milliseconds limit) { silenceLimit_ = limit; }
  // Takes queued keys (and resets) into the ring, then the current slot's
  // pair if the peer's word is in.
  std::optional<KeyPair> fetchKeys();

  const LockstepRing& ring() const { return ring_; }
  // Frames that had to wait at least once, for measurements.
  uint64_t waitedFrames() const { return waitedFrames_; }

 private:
  void applyLockstep(const PeerEvent& event);
  // A session of the link of `generation` is on.
  bool sessionRuns(uint64_t generation) const;

  EventFifo events_;
  PeerService service_;
  LockstepRing ring_;
  uint64_t sessionGeneration_ = 0;
  uint64_t waitedFrames_ = 0;
  std::chrono::milliseconds silenceLimit_ = kDefaultPeerSilence;
};

}  // namespace pitvane::engine::net
