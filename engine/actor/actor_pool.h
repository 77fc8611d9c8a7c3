// ActorPool: blocks of equal size for actors, taken in chains of 10,001
// blocks. Blocks are never returned to the system while the program runs: a
// script may still hold the host-pointer value of an actor whose block was
// recycled or abandoned, and such a value must always name a valid actor (it
// acts on whatever actor now holds the slot).
//
// Invariant: a block that once held an actor always holds a constructed
// one. An actor that left is reset in place to a fresh, empty actor, never
// left destroyed; the free lists are kept outside the blocks, so no
// bookkeeping ever overwrites an actor's members.
#pragma once
#include <cstddef>
#include <vector>

namespace pitvane::engine {

class CActor;

class ActorPool {
 public:
  static constexpr std::size_t kChainBlocks = 10001;

  // A freshly constructed actor: the one given back last, else one built
  // in a block never used yet (growing the pool by one chain when none is
  // left).
  CActor* take();
  // Takes back an actor that left the game (already unlinked): its
  // resources are released and it becomes an empty actor at once.
  void give(CActor* actor);
  // Number of blocks ever allocated (for tests and benchmarks).
  std::size_t allocatedBlocks() const { return allocated; }
  std::size_t freeBlocks() const { return given.size() + unused.size(); }

 private:
  void grow();

  std::vector<CActor*> given;  // empty actors, the last given back on top
  std::vector<void*> unused;   // blocks that never held an actor
  std::size_t allocated = 0;
};

}  // namespace pitvane::engine
