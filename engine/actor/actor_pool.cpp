// The actor pool's free lists. Chains are allocated block by block from the
// C heap, as the pool has always grown; they are deliberately never freed
// (see the header).
#include "engine/actor/actor_pool.h"

#include <new>

#include "engine/actor/actor.h"

namespace pitvane::engine {

namespace {

// Every block any pool ever allocated, in a list that is never destroyed: an
// actor dropped from the manager's list without being destroyed stays owned
// (so a leak checker at exit sees it, and what it holds, as reachable), even
// after the static manager and its pool are gone.
std::vector<void*>& everyBlock() {
  static auto* blocks = new std::vector<void*>;
  return *blocks;
}

// Destroying and constructing again, with no script call in between, is
// the one way to put every member back to what a new actor has: a script
// value of the old actor then finds valid, empty members.
void renew(CActor& actor) {
  actor.~CActor();
  new (&actor) CActor();
}

}  // namespace

// A given-back actor is renewed again when taken: scripts holding its old
// value may have changed it meanwhile.
CActor* ActorPool::take() {
  if (!given.empty()) {
    CActor* actor = given.back();
    given.pop_back();
    renew(*actor);
    return actor;
  }
  if (unused.empty()) grow();
  void* block = unused.back();
  unused.pop_back();
  return new (block) CActor();
}

void ActorPool::give(CActor* actor) {
  renew(*actor);
  given.push_back(actor);
}

// Both lists have room for every block, so taking and giving never
// allocate; the unused blocks are taken in the order they were allocated.
void ActorPool::grow() {
  constexpr std::size_t size = sizeof(CActor);
  std::vector<void*>& blocks = everyBlock();
  blocks.reserve(blocks.size() + kChainBlocks);
  given.reserve(allocated + kChainBlocks);
  unused.reserve(unused.size() + kChainBlocks);
  for (std::size_t i = 0; i < kChainBlocks; ++i) {
    void* block = ::operator new(size, std::align_val_t(alignof(CActor)));
    blocks.push_back(block);
  }
  unused.insert(unused.end(), blocks.rbegin(), blocks.rbegin() + kChainBlocks);
  allocated += kChainBlocks;
}

}  // namespace pitvane::engine
