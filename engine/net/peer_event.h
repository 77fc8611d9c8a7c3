// What the network threads hand to the main thread. Every event goes through
// one FIFO in the order the network side saw it, so scripts see a link's
// accept or connect result before any text from it, texts in the order
// sent, and a synchronisation reset before the keys that follow it.
// Events that belong to one link carry its generation: the main thread drops
// those whose link has since been replaced.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace pitvane::engine::net {

// An accept or connect finished; `operation` keys the script's callback.
struct LinkResultEvent {
  uint64_t operation;
  bool ok;
};
// The peer's button word for a ring slot.
struct KeysEvent {
  uint64_t generation;
  int32_t keys;
  int32_t slot;
};
// A text for the script's receive handler.
struct TextEvent {
  std::string text;
};
// "start_sync" (reply: answer "ok_sync") or "ok_sync" (no reply) arrived.
struct ResetEvent {
  uint64_t generation;
  bool reply;
};
// The link broke on the network side: the receive handler is forgotten.
struct LinkLostEvent {
  uint64_t generation;
};

using PeerEvent = std::variant<LinkResultEvent, KeysEvent, TextEvent, ResetEvent, LinkLostEvent>;

}  // namespace pitvane::engine::net
