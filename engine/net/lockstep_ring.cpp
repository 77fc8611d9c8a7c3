// Ring arithmetic of the lockstep exchange.
#include "engine/net/lockstep_ring.h"

namespace pitvane::engine::net {

void LockstepRing::reset() {
  position_ = 0;
  // Every remote word is marked unreceived before the first three slots are zeroed, so slots 3 to
  // 7 wait for the peer's words.
  for (KeyPair& slot : slots_) slot.remote = kNoWord;
  for (int i = 0; i < kInputDelayFrames; ++i) slots_[i] = {0, 0};
}

std::optional<KeyPair> LockstepRing::take() {
  KeyPair& current = slots_[position_];
  if (current.remote == kNoWord) return std::nullopt;
  KeyPair pair = current;
  current.remote = kNoWord;
  // Play wraps from slot 7 back to slot 0.
  position_ = (position_ + 1) % kRingSlots;
  return pair;
}

}  // namespace pitvane::engine::net
