// The lockstep ring: eight slots of {local word, remote word} and the slot
// being played. Each frame a side stores its word three slots ahead (and
// sends it to the peer for that slot); it plays the current slot once the
// peer's word for it is in. A remote word of -1 marks "not received yet".
// Touched by the main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

inline constexpr int kInputDelayFrames = 3;
inline constexpr int32_t kNoWord = -1;

struct KeyPair {
  int32_t local;
  int32_t remote;
  bool operator==(const KeyPair&) const = default;
};

class LockstepRing {
 public:
  LockstepRing() { reset(); }

  // A new session: play starts at slot 0 and the first three slots hold
  // zero words on both sides, so the first three frames need no peer.
  void reset();
  // The slot this frame's local word is played in.
  int32_t sendSlot() const { return (position_ + kInputDelayFrames) % kRingSlots; }
  void storeLocal(int32_t slot, int32_t word) { slots_[slot].local = word; }
  void storeRemote(int32_t slot, int32_t word) { slots_[slot].remote = word; }
  // The current slot's pair when the peer's word is in; the slot is then
  // marked empty again and play moves to the next.
  std::optional<KeyPair> take();
  int32_t position() const { return position_; }
  const KeyPair& slot(int32_t index) const { return slots_[index]; }

 private:
  std::array<KeyPair, kRingSlots> slots_{};
  int32_t position_ = 0;
};

}  // namespace pitvane::engine::net
