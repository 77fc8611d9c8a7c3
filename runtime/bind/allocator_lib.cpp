#include "runtime/bind/allocator_lib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// The C library can grow a block where it lies, or remap the pages of a large
// one, instead of copying it into fresh memory that must first be faulted in:
// a growing million-element array would otherwise spend most of its time in
// page faults and copies.
class MallocAllocatorLib final : public DefaultAllocatorLib {
public:
    void* reallocate(void* pointer, std::size_t, std::size_t new_size) override {
        return std::realloc(pointer, new_size);
    }
};
}  // namespace

DefaultAllocatorLib& default_allocator_lib() {
    static MallocAllocatorLib lib;
    return lib;
}
