#include "runtime/text/intern_table.h"

#include <cstring>

#include "runtime/text/identifiers.h"
#include "runtime/core/memory.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_bytes.h"

struct InternTable::TextBlock {
  TextBlock* next;
  uint32_t used;
  alignas(8) char bytes[BLOCK_BYTES];
};

namespace {
uint32_t round_up4(uint32_t n) { return (n + 3u) & ~3u; }

// Growth to 2n + 1, held below 2^32 so indices stay 32-bit; a table that
// large has run out of memory long before.
uint32_t grown(uint32_t n) {
  uint64_t next = 2ull * n + 1;
  return next > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(next);
}

// Stored copies carry their entry index just before the characters; heap
// copies also their length before that (read only for texts whose length the
// value tag cannot hold).
constexpr uint32_t index_prefix = sizeof(uint32_t);
constexpr uint32_t heap_copy_prefix = 2 * sizeof(uint32_t);

uint32_t read_u32(const char* at) {
  uint32_t n;
  std::memcpy(&n, at, sizeof n);
  return n;
}
void write_u32(char* at, uint32_t n) { std::memcpy(at, &n, sizeof n); }

// Fibonacci hashing of an address; only where a literal's index is kept,
// never for any order.
uint32_t address_slot(const char* chars, uint32_t capacity) {
  uint64_t a = reinterpret_cast<uintptr_t>(chars);
  return static_cast<uint32_t>((a * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}
}  // namespace

void InternTable::init() {
  entry_capacity_ = INITIAL_CAPACITY;
  entries_ = static_cast<Entry*>(runtime_alloc(entry_capacity_ * sizeof(Entry)));
  entries_[0] = Entry{nullptr, 0, 0, 0, IN_BLOCK};
  entry_count_ = 1;
  blocks_ = nullptr;
  block_space(0);
  bucket_count_ = INITIAL_CAPACITY;
  buckets_ = static_cast<uint32_t*>(runtime_alloc(bucket_count_ * sizeof(uint32_t)));
  std::memset(buckets_, 0, bucket_count_ * sizeof(uint32_t));
  for (uint32_t n = 1; n <= PREDEFINED_IDENTIFIER_COUNT; ++n) {
    const char* name = predefined_identifier_name(n);
    uint32_t length = cstr_length(name);
    intern_chars(name, length, hash_bytes(name, length), true);
  }
  remember_predefined_identifiers(*this);
}

void InternTable::release() {
  for (uint32_t i = 1; i < entry_count_; ++i) {
    const Entry& e = entries_[i];
    if (e.kind == HEAP_COPY)
      runtime_free(const_cast<char*>(e.chars) - heap_copy_prefix, std::size_t{heap_copy_prefix} + e.length + 1);
  }
  while (blocks_) {
    TextBlock* next = blocks_->next;
    runtime_free(blocks_, sizeof(TextBlock));
    blocks_ = next;
  }
  if (literal_slots_) runtime_free(literal_slots_, std::size_t{literal_capacity_} * sizeof(LiteralSlot));
  literal_slots_ = nullptr;
  literal_capacity_ = literal_count_ = 0;
  for (LiteralSlot& memo : literal_memo_) memo = LiteralSlot{nullptr, 0};
  if (entries_) runtime_free(entries_, entry_capacity_ * sizeof(Entry));
  if (buckets_) runtime_free(buckets_, bucket_count_ * sizeof(uint32_t));
  entries_ = nullptr;
  buckets_ = nullptr;
  entry_count_ = entry_capacity_ = bucket_count_ = 0;
}

const char* InternTable::find(const char* chars, uint32_t length, uint32_t hash) const {
  for (uint32_t i = buckets_[hash % bucket_count_]; i != 0; i = entries_[i].next) {
    const Entry& e = entries_[i];
    if (e.hash == hash && compare_bytes(e.chars, e.length, chars, length) == 0) return e.chars;
  }
  return nullptr;
}

const char* InternTable::intern_chars(const char* chars, uint32_t length, uint32_t hash, bool literal) {
  if (const char* found = find(chars, length, hash)) return found;
  uint32_t kind = IN_BLOCK;
  const uint32_t index = entry_count_;
  const char* stored = store_chars(chars, length, literal, &kind);
  if (kind == LITERAL)
    remember_literal(stored, index);
  else
    write_u32(const_cast<char*>(stored) - index_prefix, index);
  uint32_t bucket = hash % bucket_count_;
  append_entry(Entry{stored, buckets_[bucket], length, hash, kind});
  buckets_[bucket] = index;
  if (text_count() > bucket_count_) rebuild_buckets(grown(bucket_count_));
  return stored;
}

// Long program literals are kept as they are; long texts and texts too long
// for the value tag's length field get their own copy with the length in
// front; the rest share text blocks.
const char* InternTable::store_chars(const char* chars, uint32_t length, bool literal, uint32_t* kind) {
  bool fits_tag = length < STRING_LENGTH_SATURATED;
  if (literal && length >= SHORTEST_KEPT_LITERAL && fits_tag) {
    *kind = LITERAL;
    return chars;
  }
  char* copy;
  if (length > LONGEST_IN_BLOCK) {
    *kind = HEAP_COPY;
    auto* block = static_cast<char*>(runtime_alloc(std::size_t{heap_copy_prefix} + length + 1));
    write_u32(block, length);
    copy = block + heap_copy_prefix;
  } else {
    *kind = IN_BLOCK;
    copy = block_space(round_up4(index_prefix + length + 1)) + index_prefix;
  }
  copy_bytes(copy, chars, length);
  copy[length] = '\0';
  return copy;
}

// Room for `size` bytes in the newest block, starting a new block when the
// request would reach the end of the current one.
char* InternTable::block_space(uint32_t size) {
  if (!blocks_ || blocks_->used + size >= BLOCK_BYTES) {
    auto* block = static_cast<TextBlock*>(runtime_alloc(sizeof(TextBlock)));
    block->next = blocks_;
    block->used = 0;
    blocks_ = block;
  }
  char* space = blocks_->bytes + blocks_->used;
  blocks_->used += size;
  return space;
}

void InternTable::append_entry(const Entry& entry) {
  if (entry_count_ == entry_capacity_) {
    uint32_t capacity = grown(entry_capacity_);
    auto* grown_entries = static_cast<Entry*>(runtime_alloc(std::size_t{capacity} * sizeof(Entry)));
    std::memcpy(grown_entries, entries_, std::size_t{entry_count_} * sizeof(Entry));
    runtime_free(entries_, std::size_t{entry_capacity_} * sizeof(Entry));
    entries_ = grown_entries;
    entry_capacity_ = capacity;
  }
  entries_[entry_count_++] = entry;
}

// Re-inserting in index order at the chain heads gives the same chains on
// every run for the same interning history.
void InternTable::rebuild_buckets(uint32_t count) {
  runtime_free(buckets_, std::size_t{bucket_count_} * sizeof(uint32_t));
  bucket_count_ = count;
  buckets_ = static_cast<uint32_t*>(runtime_alloc(std::size_t{count} * sizeof(uint32_t)));
  std::memset(buckets_, 0, std::size_t{count} * sizeof(uint32_t));
  for (uint32_t i = 1; i < entry_count_; ++i) {
    uint32_t bucket = entries_[i].hash % count;
    entries_[i].next = buckets_[bucket];
    buckets_[bucket] = i;
  }
}

uint32_t InternTable::index_of(const char* interned) const {
  if (literal_count_ != 0) {
    LiteralSlot& memo = literal_memo_[(reinterpret_cast<uintptr_t>(interned) >> 3) % LITERAL_MEMO_SIZE];
    if (memo.chars == interned) return memo.index;
    if (uint32_t index = literal_index(interned)) {
      memo = LiteralSlot{interned, index};
      return index;
    }
  }
  return read_u32(interned - index_prefix);
}

uint32_t InternTable::stored_length(const char* interned) { return read_u32(interned - heap_copy_prefix); }

// Open addressing with linear probing, kept at most half full.
void InternTable::remember_literal(const char* chars, uint32_t index) {
  if (2 * (literal_count_ + 1) > literal_capacity_) {
    uint32_t capacity = literal_capacity_ ? 2 * literal_capacity_ : 64;
    auto* slots = static_cast<LiteralSlot*>(runtime_alloc(std::size_t{capacity} * sizeof(LiteralSlot)));
    std::memset(slots, 0, std::size_t{capacity} * sizeof(LiteralSlot));
    for (uint32_t i = 0; i < literal_capacity_; ++i) {
      const LiteralSlot& old = literal_slots_[i];
      if (!old.chars) continue;
      uint32_t s = address_slot(old.chars, capacity);
      while (slots[s].chars) s = (s + 1) & (capacity - 1);
      slots[s] = old;
    }
    if (literal_slots_) runtime_free(literal_slots_, std::size_t{literal_capacity_} * sizeof(LiteralSlot));
    literal_slots_ = slots;
    literal_capacity_ = capacity;
  }
  uint32_t s = address_slot(chars, literal_capacity_);
  while (literal_slots_[s].chars) s = (s + 1) & (literal_capacity_ - 1);
  literal_slots_[s] = LiteralSlot{chars, index};
  ++literal_count_;
}

uint32_t InternTable::literal_index(const char* chars) const {
  for (uint32_t s = address_slot(chars, literal_capacity_); literal_slots_[s].chars;
       s = (s + 1) & (literal_capacity_ - 1)) {
    if (literal_slots_[s].chars == chars) return literal_slots_[s].index;
  }
  return 0;
}
