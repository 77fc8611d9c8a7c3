// The network-to-main-thread queue.
#include "engine/net/event_fifo.h"

namespace pitvane::engine::net {

namespace {

std::size_t textBytesOf(const PeerEvent& event) {
  const auto* text = std::get_if<TextEvent>(&event);
  return text ? text->text.size() : 0;
}

}  // namespace

bool isLockstepEvent(const PeerEvent& event) {
  return std::holds_alternative<KeysEvent>(event) || std::holds_alternative<ResetEvent>(event);
}

bool isPeerLineEvent(const PeerEvent& event) {
  return isLockstepEvent(event) || std::holds_alternative<TextEvent>(event);
}

// Only a peer's lines count against the bounds: results and losses come one
// per operation of this side, and the loss that follows a refusal must get
// in whatever the queue holds.
bool EventFifo::push(PeerEvent event) {
  std::lock_guard lock(mutex_);
  if (isPeerLineEvent(event)) {
    std::size_t bytes = textBytesOf(event);
    if (peerLines_ >= kMaxQueuedPeerLines || bytes > kMaxQueuedTextBytes - textBytes_) return false;
    ++peerLines_;
    textBytes_ += bytes;
    if (isLockstepEvent(event)) ++lockstepEvents_;
  }
  events_.push_back(std::move(event));
  return true;
}

void EventFifo::forget(const PeerEvent& event) {
  if (!isPeerLineEvent(event)) return;
  --peerLines_;
  textBytes_ -= textBytesOf(event);
  if (isLockstepEvent(event)) --lockstepEvents_;
}

// Swapping out the whole queue keeps the lock short: the main thread handles
// the events (and calls into scripts) with the producers free to go on.
std::deque<PeerEvent> EventFifo::takeAll() {
  std::deque<PeerEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  peerLines_ = 0;
  textBytes_ = 0;
  lockstepEvents_ = 0;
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
    forget(events_.front());
    taken.push_back(std::move(events_.front()));
    events_.pop_front();
    if (result) break;
  }
  return taken;
}

// Keys and resets keep their relative order; texts and results keep theirs.
// The two streams are independent, so lifting one out of the other changes
// nothing a script can see. The wait calls this every millisecond, so a
// queue full of texts is not walked while no keys are in it.
std::deque<PeerEvent> EventFifo::takeLockstep() {
  std::deque<PeerEvent> taken;
  std::lock_guard lock(mutex_);
  if (lockstepEvents_ == 0) return taken;
  std::deque<PeerEvent> kept;
  for (PeerEvent& event : events_) {
    if (isLockstepEvent(event)) {
      forget(event);
      taken.push_back(std::move(event));
    } else {
      kept.push_back(std::move(event));
    }
  }
  events_.swap(kept);
  return taken;
}

void EventFifo::dropPeerLines() {
  std::lock_guard lock(mutex_);
  std::deque<PeerEvent> kept;
  for (PeerEvent& event : events_)
    if (!isPeerLineEvent(event)) kept.push_back(std::move(event));
  events_.swap(kept);
  peerLines_ = 0;
  textBytes_ = 0;
  lockstepEvents_ = 0;
}

std::size_t EventFifo::size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

}  // namespace pitvane::engine::net
