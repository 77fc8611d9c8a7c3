#include "runtime/core/memory_pool.h"

#include "runtime/core/memory.h"

namespace {
// Doubly linked list helpers shared by pages and chunks.
template <class Node>
void push_front(Node*& head, Node* node) {
  node->previous = nullptr;
  node->next = head;
  if (head) head->previous = node;
  head = node;
}
template <class Node>
void unlink(Node*& head, Node* node) {
  if (node->previous)
    node->previous->next = node->next;
  else
    head = node->next;
  if (node->next) node->next->previous = node->previous;
  node->next = node->previous = nullptr;
}

PoolPage* chunk_page(PoolChunk* chunk, std::size_t i) {
  return reinterpret_cast<PoolPage*>(reinterpret_cast<char*>(chunk) - POOL_PAGE_BYTES * POOL_PAGES_PER_CHUNK +
                                     POOL_PAGE_BYTES * i);
}
}  // namespace

PoolPage* PoolChunkAllocator::take_page() {
  if (!with_free_) {
    char* block = static_cast<char*>(runtime_alloc_aligned(POOL_CHUNK_BYTES, POOL_PAGE_BYTES));
    auto* chunk = reinterpret_cast<PoolChunk*>(block + POOL_PAGE_BYTES * POOL_PAGES_PER_CHUNK);
    chunk->first_free = nullptr;
    // Chain the pages so the lowest address is handed out first.
    for (std::size_t i = POOL_PAGES_PER_CHUNK; i-- > 0;) {
      PoolPage* page = chunk_page(chunk, i);
      page->first_free = chunk->first_free;
      chunk->first_free = page;
    }
    chunk->free_count = POOL_PAGES_PER_CHUNK;
    push_front(with_free_, chunk);
  }
  PoolChunk* chunk = with_free_;
  PoolPage* page = chunk->first_free;
  chunk->first_free = static_cast<PoolPage*>(page->first_free);
  if (--chunk->free_count == 0) {
    unlink(with_free_, chunk);
    push_front(full_, chunk);
  }
  page->chunk = chunk;
  return page;
}

void PoolChunkAllocator::give_back(PoolPage* page) {
  PoolChunk* chunk = page->chunk;
  page->first_free = chunk->first_free;
  chunk->first_free = page;
  if (chunk->free_count == 0) {
    unlink(full_, chunk);
    push_front(with_free_, chunk);
    chunk->free_count = 1;
  } else if (chunk->free_count == POOL_PAGES_PER_CHUNK - 1) {
    unlink(with_free_, chunk);
    runtime_free_aligned(chunk_page(chunk, 0), POOL_CHUNK_BYTES, POOL_PAGE_BYTES);
  } else {
    ++chunk->free_count;
  }
}

std::size_t PoolChunkAllocator::chunk_count() const {
  std::size_t n = 0;
  for (PoolChunk* c = with_free_; c; c = c->next) ++n;
  for (PoolChunk* c = full_; c; c = c->next) ++n;
  return n;
}

void SmallObjectPool::init(uint32_t size_class, PoolChunkAllocator* chunks) {
  slot_units_ = size_class;
  uint32_t slot_bytes = POOL_UNIT * (size_class ? size_class : 1);
  slots_per_page_ = static_cast<uint32_t>(POOL_SLOT_BYTES / slot_bytes);
  chunks_ = chunks;
  with_free_ = spare_ = nullptr;
}

// Chains every slot in address order so a fresh page hands out its lowest
// slot first.
void SmallObjectPool::format_page(PoolPage* page) {
  std::size_t slot_bytes = POOL_UNIT * (slot_units_ ? slot_units_ : 1);
  char* first = reinterpret_cast<char*>(page + 1);
  void* chain = nullptr;
  for (uint32_t i = slots_per_page_; i-- > 0;) {
    void* slot = first + i * slot_bytes;
    *static_cast<void**>(slot) = chain;
    chain = slot;
  }
  page->first_free = chain;
  page->free_count = slots_per_page_;
}

// No page with a free slot: the spare or a new one goes on the list.
void* SmallObjectPool::allocate_slow() {
  PoolPage* page = spare_;
  spare_ = nullptr;
  if (!page) {
    page = chunks_->take_page();
    format_page(page);
  }
  push_front(with_free_, page);
  return take_slot(page);
}

// A page that becomes empty is kept aside as the spare when there is none,
// else it goes back to its chunk. The only page with free slots keeps its
// place instead: a size class whose last block dies at every step would
// otherwise move its page to the spare and back at every allocation. A
// full page is on no list: with one slot per page, a page goes from full to
// empty.
void SmallObjectPool::free_slow(void* slot, PoolPage* page) {
  *static_cast<void**>(slot) = page->first_free;
  page->first_free = slot;
  if (page == with_free_ && !page->next) {
    ++page->free_count;
    release_spare_page();  // one empty page kept is enough
    return;
  }
  if (page->free_count != 0) unlink(with_free_, page);
  page->free_count = slots_per_page_;
  if (spare_) {
    chunks_->give_back(page);
  } else {
    page->next = page->previous = nullptr;
    spare_ = page;
  }
}

void SmallObjectPool::release_spare_page() {
  if (spare_) chunks_->give_back(spare_);
  spare_ = nullptr;
}

void SmallObjectPool::release_empty_pages() {
  release_spare_page();
  if (has_empty_only_page()) {
    chunks_->give_back(with_free_);
    with_free_ = nullptr;
  }
}
