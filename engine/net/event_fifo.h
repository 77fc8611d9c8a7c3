// The one queue from the network threads to the main thread. Producers push
// under a mutex; the main thread takes events out in arrival order. The wait
// for a peer's keys takes only what the lockstep ring needs (keys and resets,
// in order) and leaves texts and link results for the next full drain.
#pragma once
#include <deque>
#include <mutex>

#include "engine/net/peer_event.h"

namespace pitvane::engine::net {

class EventFifo {
public:
  void push(PeerEvent event);
  // Every queued event, oldest first; the queue is left empty.
  std::deque<PeerEvent> takeAll();
  // The queued events up to and including the first link result (all of
  // them when there is none); the rest stay queued in order.
  std::deque<PeerEvent> takeThroughLinkResult();
  // The keys and reset events, oldest first; the rest stay queued in order.
  std::deque<PeerEvent> takeLockstep();
  std::size_t size() const;

private:
  mutable std::mutex mutex_;
  std::deque<PeerEvent> events_;
};

// True for the events that drive the lockstep ring.
bool isLockstepEvent(const PeerEvent& event);

}  // namespace pitvane::engine::net
