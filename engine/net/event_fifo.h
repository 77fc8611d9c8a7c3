// The one queue from the network threads to the main thread. Producers push
// under a mutex; the main thread takes events out in arrival order. The wait
// for a peer's keys takes only what the lockstep ring needs (keys and resets,
// in order) and leaves texts and link results for the next full drain.
//
// What a peer's lines queue is bounded: the main thread takes it once per
// frame (only the keys while it waits for them), so a peer that sends faster
// than that would otherwise grow the queue without end.
#pragma once
#include <cstddef>
#include <deque>
#include <mutex>

#include "engine/net/peer_event.h"

namespace pitvane::engine::net {

// At most this many of a peer's lines (keys, texts, session requests) wait
// in the queue, and their texts hold at most this many bytes in all.
inline constexpr std::size_t kMaxQueuedPeerLines = std::size_t(1) << 16;
inline constexpr std::size_t kMaxQueuedTextBytes = std::size_t(64) << 20;

class EventFifo {
 public:
  // Queues an event. An event of a peer's line that would pass either bound
  // is refused (false) and the queue is left as it was; link results and
  // lost links are always taken.
  bool push(PeerEvent event);
  // Every queued event, oldest first; the queue is left empty.
  std::deque<PeerEvent> takeAll();
  // The queued events up to and including the first link result (all of
  // them when there is none); the rest stay queued in order.
  std::deque<PeerEvent> takeThroughLinkResult();
  // The keys and reset events, oldest first; the rest stay queued in order.
  std::deque<PeerEvent> takeLockstep();
  // Forgets every queued event of a peer's line (link results and lost
  // links stay): what a peer that is being cut off still had queued.
  void dropPeerLines();
  std::size_t size() const;

 private:
  void forget(const PeerEvent& event);

  mutable std::mutex mutex_;
  std::deque<PeerEvent> events_;
  std::size_t peerLines_ = 0;
  std::size_t textBytes_ = 0;
  std::size_t lockstepEvents_ = 0;
};

// True for the events that drive the lockstep ring.
bool isLockstepEvent(const PeerEvent& event);
// True for the events that a peer's line makes (keys, texts, resets).
bool isPeerLineEvent(const PeerEvent& event);

}  // namespace pitvane::engine::net
