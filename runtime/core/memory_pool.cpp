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
  with_free_ = kept_ = nullptr;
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

// No page with a free slot (so none kept empty): a new one goes on the list.
void* SmallObjectPool::allocate_slow() {
  PoolPage* page = chunks_->take_page();
  format_page(page);
  push_front(with_free_, page);
  return take_slot(page);
}

// A page other than the kept one has emptied. While the kept page is still
// empty, this one goes back to its chunk; otherwise it stays on the list
// (a full page, with one slot per page, joins it) as the page kept. Taking
// an emptied page off the list instead, to be put back when the list ran
// dry, cost a slow free and a slow allocation each time a class's blocks
// happened to land on a page of their own, so a program's count hung on
// where its longer-lived blocks fell.
void SmallObjectPool::free_slow(void* slot, PoolPage* page) {
  if (keeps_empty_page()) {
    if (page->free_count != 0) unlink(with_free_, page);
    page->free_count = slots_per_page_;
    chunks_->give_back(page);
    return;
  }
  kept_ = page;
  put_slot(slot, page);
}

void SmallObjectPool::release_empty_pages() {
  if (keeps_empty_page()) {
    unlink(with_free_, kept_);
    chunks_->give_back(kept_);
  }
  kept_ = nullptr;
}
