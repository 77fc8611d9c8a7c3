// The intern table: one stored copy of every identifier and map-key text, so
// that equal names are identical pointers. Entries are never removed and
// interned characters never move.
#pragma once
#include <cstdint>

class InternTable {
 public:
  // How an entry holds its characters.
  enum Kind : uint32_t {
    IN_BLOCK = 0,   // inside a shared 2048-byte text block, after its u32 index
    LITERAL = 1,    // the caller's constant characters, kept as given
    HEAP_COPY = 2,  // a separate copy, after its u32 length and u32 index
  };
  struct Entry {
    const char* chars;
    uint32_t next;  // next entry index in the bucket chain; 0 ends it
    uint32_t length;
    uint32_t hash;
    uint32_t kind;
  };

  static constexpr uint32_t INITIAL_CAPACITY = 127;
  static constexpr uint32_t BLOCK_BYTES = 2048;
  static constexpr uint32_t LONGEST_IN_BLOCK = 47;
  static constexpr uint32_t SHORTEST_KEPT_LITERAL = 8;

  // Entry array with the reserved entry 0, the first text block, the
  // buckets, then the predefined identifiers in their fixed order.
  void init();
  // Frees every block, copy and array; the table is empty afterwards.
  void release();

  // The interned characters equal to the request, storing them on a miss.
  // `hash` must be hash_bytes of the request. With `literal` the caller
  // promises the characters outlive the runtime, so long ones are kept
  // rather than copied.
  const char* intern_chars(const char* chars, uint32_t length, uint32_t hash, bool literal);
  // The interned characters, or null when the text was never interned.
  const char* find(const char* chars, uint32_t length, uint32_t hash) const;
  // Entry index of characters this table returned, in constant time.
  // Indices are given in interning order, so they number identifiers the
  // same way on every run.
  uint32_t index_of(const char* interned) const;

  const Entry& entry(uint32_t index) const { return entries_[index]; }
  uint32_t entry_count() const { return entry_count_; }
  uint32_t text_count() const { return entry_count_ == 0 ? 0 : entry_count_ - 1; }
  uint32_t bucket_count() const { return bucket_count_; }

  // True length of a text whose value tag holds the saturated length.
  static uint32_t stored_length(const char* interned);

 private:
  struct TextBlock;

  const char* store_chars(const char* chars, uint32_t length, bool literal, uint32_t* kind);
  char* block_space(uint32_t size);
  void append_entry(const Entry& entry);
  void rebuild_buckets(uint32_t count);
  // Kept literals have no room for an index in front of them; a small
  // table keyed by their address holds theirs.
  struct LiteralSlot {
    const char* chars;
    uint32_t index;
  };
  void remember_literal(const char* chars, uint32_t index);
  uint32_t literal_index(const char* chars) const;

  Entry* entries_ = nullptr;
  uint32_t entry_count_ = 0;
  uint32_t entry_capacity_ = 0;
  uint32_t* buckets_ = nullptr;
  uint32_t bucket_count_ = 0;
  TextBlock* blocks_ = nullptr;  // newest first; the newest takes new texts
  // The indices of kept literals asked for lately, by address: member
  // lookups hash a name by its index on every call, and a loop asks for
  // the same few names again and again.
  static constexpr uint32_t LITERAL_MEMO_SIZE = 64;
  mutable LiteralSlot literal_memo_[LITERAL_MEMO_SIZE] = {};
  LiteralSlot* literal_slots_ = nullptr;
  uint32_t literal_capacity_ = 0;  // a power of two
  uint32_t literal_count_ = 0;
};
