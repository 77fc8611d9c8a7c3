#include "runtime/host/allocator_lib.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Hands out a chosen address inside its own arena and records the release,
// so the placement arithmetic of aligned allocation can be checked exactly.
class ArenaAllocator : public DefaultAllocatorLib {
 public:
  alignas(64) unsigned char arena[512];
  std::size_t offset = 0;
  std::size_t requested = 0;
  void* released = nullptr;
  std::size_t released_size = 0;

  void* allocate(std::size_t size) override {
    requested = size;
    return arena + offset;
  }
  void deallocate(void* pointer, std::size_t size) override {
    released = pointer;
    released_size = size;
  }
};

struct AlignedCase {
  std::size_t offset;     // where allocate's raw block starts in the arena
  std::size_t alignment;  // as requested
  std::size_t result;     // expected offset of the returned block
  std::size_t effective;  // alignment actually used
};

TEST(AllocatorLib, AlignedAllocationLeavesRoomForTheRawPointer) {
  const AlignedCase cases[] = {
      {0, 16, 16, 16},  // already aligned: one whole alignment further
      {8, 16, 16, 16},  {24, 16, 32, 16}, {0, 64, 64, 64},
      {40, 64, 64, 64}, {0, 1, 8, 8},  // below a word: raised to the word size
      {0, 2, 8, 8},     {0, 4, 8, 8},     {8, 8, 16, 8},
  };
  for (const auto& c : cases) {
    ArenaAllocator allocator;
    allocator.offset = c.offset;
    void* block = allocator.allocate_aligned(10, c.alignment);
    auto* bytes = static_cast<unsigned char*>(block);
    EXPECT_EQ(bytes - allocator.arena, static_cast<std::ptrdiff_t>(c.result))
        << "offset " << c.offset << " alignment " << c.alignment;
    EXPECT_EQ(allocator.requested, 10 + c.effective);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.effective, 0u);
    // The block and the stored word both lie inside what was allocated.
    EXPECT_GE(bytes - sizeof(void*), allocator.arena + c.offset);
    EXPECT_LE(bytes + 10, allocator.arena + c.offset + allocator.requested);

    allocator.deallocate_aligned(block, 10, c.alignment);
    EXPECT_EQ(allocator.released, allocator.arena + c.offset);
    EXPECT_EQ(allocator.released_size, allocator.requested);
  }
}

TEST(AllocatorLib, AlignedReleaseOfNullDoesNothing) {
  ArenaAllocator allocator;
  allocator.deallocate_aligned(nullptr, 10, 16);
  EXPECT_EQ(allocator.released, nullptr);
}

TEST(AllocatorLib, AlignedAllocationReportsFailure) {
  class Failing : public DefaultAllocatorLib {
   public:
    void* allocate(std::size_t) override { return nullptr; }
  } allocator;
  EXPECT_EQ(allocator.allocate_aligned(10, 16), nullptr);
}

TEST(AllocatorLib, DefaultAlignedBlocksAreUsable) {
  DefaultAllocatorLib& allocator = default_allocator_lib();
  for (std::size_t alignment : {1u, 8u, 32u, 512u}) {
    auto* block = static_cast<unsigned char*>(allocator.allocate_aligned(100, alignment));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (alignment < 8 ? 8 : alignment), 0u);
    for (int i = 0; i < 100; ++i) block[i] = static_cast<unsigned char>(i);
    allocator.deallocate_aligned(block, 100, alignment);
  }
}

}  // namespace
