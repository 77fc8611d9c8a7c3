#include "runtime/host/allocator_lib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void* DefaultAllocatorLib::allocate(std::size_t size) { return std::malloc(size); }

void DefaultAllocatorLib::deallocate(void* pointer, std::size_t) { std::free(pointer); }

// The stored raw pointer is a whole machine word, so the smallest alignment
// that leaves room for it is the word size.
static std::size_t effective_alignment(std::size_t alignment) {
  return alignment < sizeof(void*) ? sizeof(void*) : alignment;
}

void* DefaultAllocatorLib::allocate_aligned(std::size_t size, std::size_t alignment) {
  alignment = effective_alignment(alignment);
  void* raw = allocate(size + alignment);
  if (!raw) return nullptr;
  std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
  // Always step forward, even when already aligned: the word before the
  // result must belong to this block.
  std::uintptr_t aligned = (address + alignment) & ~(std::uintptr_t(alignment) - 1);
  std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
  return reinterpret_cast<void*>(aligned);
}

void DefaultAllocatorLib::deallocate_aligned(void* pointer, std::size_t size, std::size_t alignment) {
  if (!pointer) return;
  alignment = effective_alignment(alignment);
  void* raw;
  std::memcpy(&raw, static_cast<char*>(pointer) - sizeof(void*), sizeof(void*));
  deallocate(raw, size + alignment);
}

void* DefaultAllocatorLib::reallocate(void* pointer, std::size_t old_size, std::size_t new_size) {
  void* block = allocate(new_size);
  if (!block) return nullptr;
  std::memcpy(block, pointer, old_size < new_size ? old_size : new_size);
  deallocate(pointer, old_size);
  return block;
}

void DefaultAllocatorLib::memory_exhausted() {}

namespace {
// Blocks this large are the storage of big arrays and maps, which scripts
// index all over: with small pages nearly every such access is a TLB miss,
// and every 4 KiB of growth a page fault.
constexpr std::size_t HUGE_PAGE_BYTES = std::size_t(2) << 20;
constexpr std::size_t HUGE_PAGE_ADVICE_MIN = 2 * HUGE_PAGE_BYTES;
constexpr std::size_t SMALL_PAGE_BYTES = 4096;

// Asks the kernel to back the huge pages inside a large block with huge
// pages. The advice covers every small page the block touches: such a block
// is a mapping of its own, and advice on only part of it would split the
// mapping, after which the C library can no longer remap it to grow it.
// Only advice: where the system does not allow it nothing changes.
void advise_huge_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!block || size < HUGE_PAGE_ADVICE_MIN) return;
  const std::uintptr_t page = SMALL_PAGE_BYTES;
  auto first = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
  auto last = (reinterpret_cast<std::uintptr_t>(block) + size + page - 1) & ~(page - 1);
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// The C library can grow a block where it lies, or remap the pages of a large
// one, instead of copying it into fresh memory that must first be faulted in:
// a growing million-element array would otherwise spend most of its time in
// page faults and copies.
class MallocAllocatorLib final : public DefaultAllocatorLib {
 public:
  void* allocate(std::size_t size) override {
    void* block = std::malloc(size);
    advise_huge_pages(block, size);
    return block;
  }
  void* reallocate(void* pointer, std::size_t, std::size_t new_size) override {
    void* block = std::realloc(pointer, new_size);
    advise_huge_pages(block, new_size);
    return block;
  }
};
}  // namespace

DefaultAllocatorLib& default_allocator_lib() {
  static MallocAllocatorLib lib;
  return lib;
}
