// The actor pool's free list. Chains are allocated block by block from the
// C heap, as the pool has always grown; they are deliberately never freed
// (see the header).
#include "engine/actor/actor_pool.h"

#include <algorithm>
#include <new>

#include "engine/actor/actor.h"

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
    for (std::size_t i = 0; i < kChainBlocks; ++i) give(::operator new(size, std::align_val_t(alignof(CActor))));
    allocated += kChainBlocks;
}
