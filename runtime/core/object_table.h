// The object table: every registered object, the frees of destroyed ones, the
// per-frame young step and the full trial-deletion collection.
#pragma once
#include <cstdint>

#include "runtime/core/value.h"

class ObjectTable {
 public:
  static constexpr uint32_t PAGE_ENTRIES = 512;

  void open();   // one page, collections disabled
  void close();  // frees every remaining object and the pages
  // Clears every object's finaliser flag: from now on no finaliser runs,
  // whether an object goes by its count or by a collection.
  void drop_finalizers();
  bool any_finalizer() const;

  void register_object(ObjectHeader* object) {
    if (!object->ops->table_owned()) return;
    if (count_ == capacity_) [[unlikely]]
      make_room();
    place(count_++, object);
  }
  // A destroyed object awaits the next sweep, or goes now when its kind is
  // freed at once and no collection is under way.
  void note_destroyed(ObjectHeader* object) {
    uint32_t i = object->table_slot;
    if (!object->ops->free_at_once() || disabled() || i >= count_ || at(i) != object) {
      ++pending_;
      return;
    }
    remove_entry(i);
    object->ops->free_memory(object);
  }

  void collect_young();   // "gc"
  void collect_cycles();  // the collection step of "full_gc"
  void relieve_memory();

  void disable() { ++disable_counter_; }
  void enable() { --disable_counter_; }
  bool disabled() const { return disable_counter_ > 0; }

  uint32_t object_count() const { return count_; }
  ObjectHeader* entry(uint32_t i) const { return pages_[i / PAGE_ENTRIES][i % PAGE_ENTRIES]; }
  ScriptValue object_at(uint32_t i) const;  // null once the entry's object is gone
  uint32_t capacity() const { return capacity_; }
  uint32_t young_start() const { return young_start_; }
  int32_t pending() const { return pending_; }

 private:
  ObjectHeader*& at(uint32_t i) { return pages_[i / PAGE_ENTRIES][i % PAGE_ENTRIES]; }
  // Every move of an entry goes through here: objects freed at once find
  // their entry by the slot it records.
  void place(uint32_t i, ObjectHeader* object) {
    at(i) = object;
    object->table_slot = i;
  }
  // The last entry fills the hole; a hole among the old entries is filled
  // from their end first, so the young start still divides the table.
  void remove_entry(uint32_t i) {
    if (i < young_start_) {
      place(i, at(--young_start_));
      i = young_start_;
    }
    place(i, at(--count_));
  }
  void make_room();
  void add_page();
  void free_destroyed();
  uint32_t sweep(uint32_t first, uint32_t end);
  void truncate(uint32_t end) { count_ = end; }
  void free_object(ObjectHeader* object);
  void visit_range(uint32_t first, uint32_t end, int delta);
  uint32_t partition_live(uint32_t first, uint32_t end);
  bool run_finalizers(uint32_t first, uint32_t end);
  void swap_entries(uint32_t a, uint32_t b);

  ObjectHeader*** pages_ = nullptr;
  uint32_t page_count_ = 0;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
  uint32_t young_start_ = 0;
  int32_t pending_ = 0;
  int32_t disable_counter_ = 0;
};
