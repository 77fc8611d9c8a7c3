// The network-to-main-thread queue.
#include "engine/net/event_fifo.h"

namespace pitvane::engine::net {

bool isLockstepEvent(const PeerEvent& event) {
  return std::holds_alternative<KeysEvent>(event) || std::holds_alternative<ResetEvent>(event);
}

void EventFifo::push(PeerEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

// Swapping out the whole queue keeps the lock short: the main thread handles
// the events (and calls into scripts) with the producers free to go on.
std::deque<PeerEvent> EventFifo::takeAll() {
  std::deque<PeerEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  return taken;
}

// A link result's callback runs in the scene step of the frame that takes
// it, so what follows the result on the link (a session request, a text)
// must wait for the next frame: the script then always learns of the link
// before it sees anything that came over it.
std::deque<PeerEvent> EventFifo::takeThroughLinkResult() {
  std::deque<PeerEvent> taken;
  std::lock_guard lock(mutex_);
  while (!events_.empty()) {
    bool result = std::holds_alternative<LinkResultEvent>(events_.front());
    taken.push_back(std::move(events_.front()));
    events_.pop_front();
    if (result) break;
  }
  return taken;
}

// Keys and resets keep their relative order; texts and results keep theirs.
// The two streams are independent, so lifting one out of the other changes
// nothing a script can see.
std::deque<PeerEvent> EventFifo::takeLockstep() {
  std::deque<PeerEvent> taken;
  std::lock_guard lock(mutex_);
  std::deque<PeerEvent> kept;
  for (PeerEvent& event : events_) (isLockstepEvent(event) ? taken : kept).push_back(std::move(event));
  events_.swap(kept);
  return taken;
}

std::size_t EventFifo::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

}  // namespace pitvane::engine::net
