/*
 * Tests the runtime's small-object pools and its aligned allocation. Requests below POOL_LIMIT go
 * to a pool chosen by an eight-byte size class, and each pool carves its pages out of chunks
 * counted by runtime().chunks; larger requests leave the chunk count alone. Page tests use the
 * 200- or 248-byte class and call release_empty_pages first, so chunk counts are compared against
 * a known start. FixedAllocator returns one aligned buffer, which pins where allocate_aligned puts
 * its result.
 */
#include <cstring>
#include <set>
#include <vector>

#include "memory_fixture.h"

namespace {

using Pools = MemoryTest;

TEST(PoolClasses, SizesMapToEightByteClasses) {
  struct Case {
    std::size_t size;
    std::size_t k;
  };
  // The class is the size rounded up to eight bytes, divided by eight: 9 gives 16 bytes, class 2;
  // 247 and 248 both give class 31. Size 0 has its own class 0.
  const Case cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {247, 31}, {248, 31}};
  for (const Case& c : cases) EXPECT_EQ(pool_class_of(c.size), c.k) << c.size;
  EXPECT_LT(248u, POOL_LIMIT);
  EXPECT_GE(249u, POOL_LIMIT);
  EXPECT_EQ(POOL_CHUNK_BYTES % 8, 0u);
  // A page's header plus its slot area fill exactly one page, so every page keeps the same
  // POOL_SLOT_BYTES for slots.
  EXPECT_EQ(sizeof(PoolPage) + POOL_SLOT_BYTES, POOL_PAGE_BYTES);
}

TEST_F(Pools, SlotsPerPageFollowTheSlotSize) {
  EXPECT_EQ(runtime().pools[1].slots_per_page(), POOL_SLOT_BYTES / 8);
  // Class 0 divides its pages into 8-byte slots, the same as class 1.
  EXPECT_EQ(runtime().pools[0].slots_per_page(), POOL_SLOT_BYTES / 8);
  EXPECT_EQ(runtime().pools[31].slots_per_page(), POOL_SLOT_BYTES / 248);
}

TEST_F(Pools, BlocksAreDistinctAlignedAndOnTheirPage) {
  std::vector<std::pair<void*, std::size_t>> blocks;
  // Sizes 1, 8, 15 and so on, stepping by 7 below POOL_LIMIT, with 40 blocks each. Each block is
  // filled with its size's low byte, so any overlap would change some block's last byte.
  for (std::size_t size = 1; size < POOL_LIMIT; size += 7)
    for (int i = 0; i < 40; ++i) {
      void* p = runtime_alloc(size);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      std::memset(p, int(size & 0xFF), size);
      blocks.emplace_back(p, size);
    }
  std::set<void*> unique;
  for (auto& [p, size] : blocks) {
    unique.insert(p);
    EXPECT_EQ(static_cast<unsigned char*>(p)[size - 1], size & 0xFF);
  }
  EXPECT_EQ(unique.size(), blocks.size());
  for (auto& [p, size] : blocks) runtime_free(p, size);
}

TEST_F(Pools, EmptyPagesBeyondTheSpareGoBackToTheirChunkAndEmptyChunksAreFreed) {
  // More pages than one chunk holds, in a size class nothing else uses.
  const std::size_t size = 200;
  SmallObjectPool& pool = runtime().pools[pool_class_of(size)];
  pool.release_empty_pages();
  std::size_t chunks_before = runtime().chunks.chunk_count();
  uint32_t per_page = pool.slots_per_page();
  std::vector<void*> blocks;
  // One block more than all the pages of one chunk can hold in this class forces at least one more
  // chunk.
  for (uint32_t i = 0; i < per_page * POOL_PAGES_PER_CHUNK + 1; ++i) blocks.push_back(runtime_alloc(size));
  EXPECT_NE(page_of(blocks.front()), page_of(blocks.back()));
  EXPECT_GE(runtime().chunks.chunk_count(), chunks_before + 1);
  for (void* p : blocks) runtime_free(p, size);
  // One empty page stays with the pool; the others went back at once.
  EXPECT_TRUE(pool.keeps_empty_page());
  // At most the chunk holding the pool's spare page is still out, until release_empty_pages gives
  // it back.
  EXPECT_LE(runtime().chunks.chunk_count(), chunks_before + 1);
  pool.release_empty_pages();
  EXPECT_EQ(runtime().chunks.chunk_count(), chunks_before);
}

TEST_F(Pools, AllocFreePairsReuseTheSparePage) {
  const std::size_t size = 200;
  SmallObjectPool& pool = runtime().pools[pool_class_of(size)];
  pool.release_empty_pages();
  std::size_t chunks_before = runtime().chunks.chunk_count();
  void* first = runtime_alloc(size);
  runtime_free(first, size);
  EXPECT_TRUE(pool.keeps_empty_page());
  std::size_t chunks_with_spare = runtime().chunks.chunk_count();
  for (int i = 0; i < 100; ++i) {
    void* p = runtime_alloc(size);
    // With a spare page kept, each allocate-and-free pair reuses that page and never takes or
    // returns a chunk.
    EXPECT_EQ(page_of(p), page_of(first));
    runtime_free(p, size);
    EXPECT_EQ(runtime().chunks.chunk_count(), chunks_with_spare);
  }
  pool.release_empty_pages();
  EXPECT_FALSE(pool.keeps_empty_page());
  EXPECT_EQ(runtime().chunks.chunk_count(), chunks_before);
}

// A block freed on a full page is the next one handed out, however often a
// page fills and gets a slot back; the page count does not move.
TEST_F(Pools, AFullPageThatGetsASlotBackServesTheNextRequest) {
  const std::size_t size = 200;
  SmallObjectPool& pool = runtime().pools[pool_class_of(size)];
  pool.release_empty_pages();
  uint32_t per_page = pool.slots_per_page();
  ASSERT_GE(per_page, 2u);
  std::vector<void*> blocks;
  // per_page blocks fill the first page, and the extra one starts a second page.
  for (uint32_t i = 0; i < per_page + 1; ++i) blocks.push_back(runtime_alloc(size));
  EXPECT_EQ(page_of(blocks[0]), page_of(blocks[per_page - 1]));
  EXPECT_NE(page_of(blocks[0]), page_of(blocks[per_page]));
  std::size_t chunks = runtime().chunks.chunk_count();
  for (uint32_t round = 0; round < 2 * per_page; ++round) {
    // The slot just freed on the full first page is handed out again, even though the second page
    // has free slots.
    void*& freed = blocks[round % per_page];
    void* kept = freed;
    runtime_free(freed, size);
    freed = runtime_alloc(size);
    EXPECT_EQ(freed, kept) << round;
  }
  // Both pages have room again once a slot of each goes.
  runtime_free(blocks[0], size);
  runtime_free(blocks[per_page], size);
  void* a = runtime_alloc(size);
  void* b = runtime_alloc(size);
  // The test accepts either order between the two freed slots, only that both come back.
  EXPECT_TRUE((a == blocks[0] && b == blocks[per_page]) || (a == blocks[per_page] && b == blocks[0]));
  blocks[0] = a;
  blocks[per_page] = b;
  EXPECT_EQ(runtime().chunks.chunk_count(), chunks);
  for (void* p : blocks) runtime_free(p, size);
  pool.release_empty_pages();
}

TEST_F(Pools, OneSlotPagesBeyondTheSpareAreReturnedWhenFreed) {
  // At 248 bytes, the largest class, each block here lands on its own page, so a, b and c use
  // three pages.
  SmallObjectPool& pool = runtime().pools[pool_class_of(248)];
  pool.release_empty_pages();
  std::size_t chunks_before = runtime().chunks.chunk_count();
  void* a = runtime_alloc(248);
  void* b = runtime_alloc(248);
  void* c = runtime_alloc(248);
  EXPECT_NE(page_of(a), page_of(b));
  runtime_free(a, 248);  // kept as the spare
  runtime_free(b, 248);  // returned
  EXPECT_TRUE(pool.keeps_empty_page());
  void* d = runtime_alloc(248);
  EXPECT_EQ(page_of(d), page_of(a));
  // d took the spare page, so the pool no longer keeps an empty one.
  EXPECT_FALSE(pool.keeps_empty_page());
  runtime_free(c, 248);
  runtime_free(d, 248);
  pool.release_empty_pages();
  EXPECT_EQ(runtime().chunks.chunk_count(), chunks_before);
}

TEST_F(Pools, LargeRequestsBypassThePools) {
  std::size_t chunks_before = runtime().chunks.chunk_count();
  // POOL_LIMIT itself is the first size outside the pools, so no chunk is taken for it.
  void* p = runtime_alloc(POOL_LIMIT);
  std::memset(p, 1, POOL_LIMIT);
  EXPECT_EQ(runtime().chunks.chunk_count(), chunks_before);
  runtime_free(p, POOL_LIMIT);
  runtime_free(nullptr, 16);  // accepted, nothing happens
}

// An allocator whose plain allocation always returns the same aligned buffer,
// to pin the aligned allocation's placement rule.
class FixedAllocator : public DefaultAllocatorLib {
 public:
  // A 64-byte-aligned buffer makes every offset in the checks below an address with known
  // alignment.
  alignas(64) unsigned char buffer[256];
  std::size_t last_release = 0;
  void* allocate(std::size_t) override { return buffer; }
  void deallocate(void* p, std::size_t size) override {
    EXPECT_EQ(p, buffer);
    last_release = size;
  }
};

TEST(AlignedAllocation, AlwaysLeavesRoomBeforeTheResult) {
  FixedAllocator lib;
  void* p = lib.allocate_aligned(10, 16);
  // The result is placed alignment bytes past the start of the block: buffer + 16 for alignment
  // 16. The release then reports 10 + 16 = 26 bytes.
  EXPECT_EQ(p, lib.buffer + 16);
  lib.deallocate_aligned(p, 10, 16);
  EXPECT_EQ(lib.last_release, 26u);
  // Small alignments are raised to a machine word.
  void* q = lib.allocate_aligned(10, 1);
  // Alignment 1 is raised to 8, so the result sits 8 bytes in.
  EXPECT_EQ(q, lib.buffer + 8);
  lib.deallocate_aligned(nullptr, 10, 16);  // ignored
}

TEST_F(Pools, AlignedRuntimeBlocksHonourTheirAlignment) {
  for (std::size_t alignment : {16u, 64u, 512u, 4096u}) {
    // Covers alignments up to 4096; the memset checks that all 100 bytes can be written.
    void* p = runtime_alloc_aligned(100, alignment);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    std::memset(p, 0, 100);
    runtime_free_aligned(p, 100, alignment);
  }
}

}  // namespace
