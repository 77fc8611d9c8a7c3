// The actor pool's free list. Chains are allocated block by block from the
// C heap, as the pool has always grown; they are deliberately never freed
// (see the header).
#include "engine/actor/actor_pool.h"

#include <algorithm>
#include <new>

#include "engine/actor/actor.h"

namespace {

// Every block any pool ever allocated, in a list that is never destroyed: an
// actor dropped from the manager's list without being destroyed stays owned
// (so a leak checker at exit sees it, and what it holds, as reachable), even
// after the static manager and its pool are gone.
std::vector<void*>& everyBlock() {
    static auto* blocks = new std::vector<void*>;
    return *blocks;
}

}  // namespace

void* ActorPool::take() {
    if (!freeList) grow();
    FreeBlock* block = freeList;
    freeList = block->next;
    --freeCount;
    return block;
}

void ActorPool::give(void* block) {
    auto* free = static_cast<FreeBlock*>(block);
    free->next = freeList;
    freeList = free;
    ++freeCount;
}

void ActorPool::grow() {
    constexpr std::size_t size = std::max(sizeof(CActor), sizeof(FreeBlock));
    std::vector<void*>& blocks = everyBlock();
    blocks.reserve(blocks.size() + kChainBlocks);
    for (std::size_t i = 0; i < kChainBlocks; ++i) {
        void* block = ::operator new(size, std::align_val_t(alignof(CActor)));
        blocks.push_back(block);
        give(block);
    }
    allocated += kChainBlocks;
}
