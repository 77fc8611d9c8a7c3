// From a received line to the event the main thread acts on. Runs on a
// network thread; anything the protocol does not know is dropped here.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/net/event_fifo.h"

namespace pitvane::engine::net {

enum class LineOutcome {
  Ignored,  // the line means nothing
  Queued,   // its event is queued
  Refused,  // the queue holds all a peer may queue: the peer is too fast
};

// Queues the event of one line from the link of `generation`.
LineOutcome dispatchLine(std::string_view line, uint64_t generation, EventFifo& events);

}  // namespace pitvane::engine::net
