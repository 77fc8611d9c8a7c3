// Size-class pools for small runtime blocks. Pages are 512 bytes and
// 512-aligned, so a slot's page is its address rounded down; pages come in
// chunks of sixteen that go back to the allocator once all are free. Each
// pool keeps one empty page on its list instead of returning it, so a block
// allocated and freed over and over does not take, format and give back a
// page every time, whichever page it lands on.
#pragma once
#include <cstddef>
#include <cstdint>

struct PoolChunk;

struct PoolPage {
  void* first_free;
  PoolPage* next;
  PoolPage* previous;
  PoolChunk* chunk;
  uint32_t free_count;
  uint32_t reserved;
};

struct PoolChunk {
  PoolPage* first_free;
  PoolChunk* next;
  PoolChunk* previous;
  uint32_t free_count;
};

constexpr std::size_t POOL_PAGE_BYTES = 512;
constexpr std::size_t POOL_PAGES_PER_CHUNK = 16;
constexpr std::size_t POOL_SLOT_BYTES = POOL_PAGE_BYTES - sizeof(PoolPage);
constexpr std::size_t POOL_CHUNK_BYTES = POOL_PAGE_BYTES * POOL_PAGES_PER_CHUNK + sizeof(PoolChunk);
constexpr std::size_t POOL_UNIT = 8;  // size classes step by 8 bytes
constexpr std::size_t POOL_CLASSES = 32;
// Requests below this go to the pools; class k serves (size + 7) / 8 == k.
constexpr std::size_t POOL_LIMIT = POOL_UNIT * POOL_CLASSES - POOL_UNIT + 1;  // 249

inline std::size_t pool_class_of(std::size_t size) { return (size + POOL_UNIT - 1) / POOL_UNIT; }

class PoolChunkAllocator {
 public:
  PoolPage* take_page();
  void give_back(PoolPage* page);
  std::size_t chunk_count() const;

 private:
  PoolChunk* with_free_ = nullptr;
  PoolChunk* full_ = nullptr;
};

inline PoolPage* page_of(void* slot) {
  return reinterpret_cast<PoolPage*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(POOL_PAGE_BYTES - 1));
}

class SmallObjectPool {
 public:
  void init(uint32_t size_class, PoolChunkAllocator* chunks);
  // The common cases inline: any page with a free slot, and any free that
  // does not empty its page. Full pages are on no list: a block made and
  // dropped over and over on a nearly full page moves it off and back on
  // the list's front, never through the slow paths.
  void* allocate() {
    PoolPage* page = with_free_;
    if (!page) [[unlikely]]
      return allocate_slow();
    return take_slot(page);
  }
  void free(void* slot) {
    PoolPage* page = page_of(slot);
    // The kept page empties here as often as the step that makes and drops
    // one block of its class comes round, without a call; any other page
    // that empties is decided out of line.
    if (page->free_count + 1 == slots_per_page_ && page != kept_) [[unlikely]]
      return free_slow(slot, page);
    put_slot(slot, page);
  }
  // Gives the empty page kept back to its chunk (at shutdown and when
  // memory runs short).
  void release_empty_pages();
  bool keeps_empty_page() const { return kept_ && kept_->free_count == slots_per_page_; }
  uint32_t slots_per_page() const { return slots_per_page_; }

 private:
  // From the page at the front of the list; a page it fills leaves it.
  void* take_slot(PoolPage* page) {
    void* slot = page->first_free;
    page->first_free = *static_cast<void**>(slot);
    if (--page->free_count == 0) {
      with_free_ = page->next;
      if (with_free_) with_free_->previous = nullptr;
    }
    return slot;
  }
  // Back on its page; a page that was full joins the list's front.
  void put_slot(void* slot, PoolPage* page) {
    *static_cast<void**>(slot) = page->first_free;
    page->first_free = slot;
    if (page->free_count++ == 0) {
      page->previous = nullptr;
      page->next = with_free_;
      if (with_free_) with_free_->previous = page;
      with_free_ = page;
    }
  }
  void* allocate_slow();
  void free_slow(void* slot, PoolPage* page);
  void format_page(PoolPage* page);

  PoolPage* with_free_ = nullptr;
  // The page that may stay empty, on the list like any other: every other
  // page that empties goes back to its chunk, so a class keeps at most one
  // empty page. Once blocks are taken from it, it is an ordinary page until
  // the next page to empty becomes the kept one.
  PoolPage* kept_ = nullptr;
  uint32_t slot_units_ = 0;
  uint32_t slots_per_page_ = 0;
  PoolChunkAllocator* chunks_ = nullptr;
};
