// ActorPool: blocks of equal size for actors, handed out from a free list
// that grows by chains of 10,001 blocks. Blocks are never returned to the
// system while the program runs: a script may still hold the host-pointer
// value of an actor whose block was recycled or abandoned, and such a value
// must always name readable memory (it acts on whatever actor now holds
// the slot).
#pragma once
#include <cstddef>
#include <vector>

class ActorPool {
public:
    static constexpr std::size_t kChainBlocks = 10001;

    // Pops a block, growing the pool by one chain when the free list is
    // empty.
    void* take();
    // Pushes a block back on the free list.
    void give(void* block);
    // Number of blocks ever allocated (for tests and benchmarks).
    std::size_t allocatedBlocks() const { return allocated; }
    std::size_t freeBlocks() const { return freeCount; }

private:
    void grow();

    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* freeList = nullptr;
    std::size_t freeCount = 0;
    std::size_t allocated = 0;
};
