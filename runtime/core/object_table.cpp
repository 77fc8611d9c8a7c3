// The object table and the two collections.
//
// Invariants: entries [0, count) are live registered objects or destroyed ones
// awaiting their free (pending counts the latter); entries from young_start on
// were registered since the last full collection; collections do nothing while
// the disable counter is above zero, which also guards them against re-entry
// from finalisers and allocations made during a collection.
#include "runtime/core/object_table.h"

#include <cstring>
#include <vector>

#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"

bool g_gc_tracing = false;

namespace {
std::vector<ObjectHeader*>* g_worklist = nullptr;

void reach(ObjectHeader* object) {
  if (object->tag & OBJECT_GC_REACHED) return;
  object->tag |= OBJECT_GC_REACHED;
  g_worklist->push_back(object);
}

constexpr std::size_t PAGE_BYTES = ObjectTable::PAGE_ENTRIES * sizeof(ObjectHeader*);

// Owns the disable counter for a scope.
class DisabledScope {
 public:
  explicit DisabledScope(ObjectTable& table) : table_(table) { table_.disable(); }
  ~DisabledScope() { table_.enable(); }

 private:
  ObjectTable& table_;
};
}  // namespace

// Only objects of the trial can be reached; anything else the visit touches
// (unregistered string bodies, objects outside the range) keeps its count.
void gc_note_reached(ObjectHeader* object) {
  if (object->tag & OBJECT_GC_CANDIDATE) reach(object);
}

void ObjectTable::open() {
  pages_ = nullptr;
  page_count_ = count_ = capacity_ = young_start_ = 0;
  pending_ = 0;
  disable_counter_ = 1;
  add_page();
}

// Garbage in cycles is told from the rest only for its finalisers' sake:
// without one left (stopping the runtime drops them all), every object is
// destroyed below anyway, and a trial over a program's last data (a million
// entries in a Map) would cost as much as building it once more.
void ObjectTable::close() {
  disable_counter_ = 0;
  if (any_finalizer()) {
    collect_cycles();
    // Finalisers borrow pooled interpreters; those go with the rest.
    clear_interpreter_pool();
    collect_cycles();
  } else {
    clear_interpreter_pool();
  }
  // Whatever is left is still held from outside; the runtime is going away,
  // so its memory goes with it.
  disable_counter_ = 1;
  for (uint32_t i = 0; i < count_; ++i) {
    ObjectHeader* object = at(i);
    object->tag &= ~OBJECT_HAS_FINALIZER;
    ObjectHeader::destroy(object);
  }
  for (uint32_t i = 0; i < count_; ++i) at(i)->ops->free_memory(at(i));
  count_ = 0;
  for (uint32_t p = 0; p < page_count_; ++p) runtime_free(pages_[p], PAGE_BYTES);
  runtime_free(pages_, page_count_ * sizeof(ObjectHeader**));
  pages_ = nullptr;
  page_count_ = capacity_ = 0;
}

bool ObjectTable::any_finalizer() const {
  for (uint32_t i = 0; i < count_; ++i)
    if (entry(i)->tag & OBJECT_HAS_FINALIZER) return true;
  return false;
}

void ObjectTable::drop_finalizers() {
  for (uint32_t i = 0; i < count_; ++i) at(i)->tag &= ~OBJECT_HAS_FINALIZER;
}

void ObjectTable::add_page() {
  auto** grown = static_cast<ObjectHeader***>(runtime_alloc((page_count_ + 1) * sizeof(ObjectHeader**)));
  if (page_count_) std::memcpy(grown, pages_, page_count_ * sizeof(ObjectHeader**));
  grown[page_count_] = static_cast<ObjectHeader**>(runtime_alloc(PAGE_BYTES));
  runtime_free(pages_, page_count_ * sizeof(ObjectHeader**));
  pages_ = grown;
  ++page_count_;
  capacity_ = page_count_ * PAGE_ENTRIES;
}

void ObjectTable::make_room() {
  // Growing is the moment to reclaim when many entries await their free.
  if (count_ / 4 < static_cast<uint32_t>(pending_ > 0 ? pending_ : 0)) free_destroyed();
  DisabledScope guard(*this);
  if (count_ == capacity_) add_page();
}

ScriptValue ObjectTable::object_at(uint32_t i) const {
  ObjectHeader* object = entry(i);
  if (!object || object->tag == 0) return ScriptValue();
  return ScriptValue::from_object(object);
}

void ObjectTable::free_object(ObjectHeader* object) {
  object->ops->free_memory(object);
  --pending_;
}

void ObjectTable::swap_entries(uint32_t a, uint32_t b) {
  ObjectHeader* t = at(a);
  place(a, at(b));
  place(b, t);
}

// Frees the destroyed and unowned entries of [first, end), filling each hole
// with the range's last entry, and returns the new end. Entries registered
// while the sweep ran (beyond `end`) are moved down behind the survivors.
uint32_t ObjectTable::sweep(uint32_t first, uint32_t end) {
  uint32_t range_end = end;
  for (uint32_t i = end; i-- > first;) {
    ObjectHeader* object = at(i);
    if (!(object->tag & OBJECT_DESTROYING)) {
      if (object->count != 0) continue;
      ObjectHeader::destroy(object);
      // A finaliser that kept the object resurrected it: it stays.
      if (!(object->tag & OBJECT_DESTROYING)) continue;
    }
    // The hole is filled before the free: the last entry may be this one.
    if (i != --end) place(i, at(end));
    free_object(object);
  }
  if (pending_ < 0) pending_ = 0;
  for (uint32_t i = range_end; i < count_; ++i) place(end + (i - range_end), at(i));
  count_ -= range_end - end;
  return end;
}

void ObjectTable::collect_young() {
  if (disabled()) return;
  drain_deferred_destroys();
  DisabledScope guard(*this);
  sweep(young_start_, count_);
}

// Both parts of the table, each compacted in place so that the young start
// still separates them. Destroyed objects from before the last full
// collection count in pending as well; a young step would leave them, pending
// would stay high and every registration at a full table would sweep again.
void ObjectTable::free_destroyed() {
  if (disabled()) return;
  drain_deferred_destroys();
  DisabledScope guard(*this);
  young_start_ = sweep(0, young_start_);
  sweep(young_start_, count_);
}

void ObjectTable::visit_range(uint32_t first, uint32_t end, int delta) {
  for (uint32_t i = first; i < end; ++i) {
    ObjectHeader* object = at(i);
    if (delta < 0) object->tag |= OBJECT_GC_CANDIDATE;
    if (!object->being_destroyed()) object->ops->visit_children(object, delta);
  }
}

// Moves everything reachable from outside [first, end) to its front and
// returns where the garbage begins. Objects still counted after the trial
// deletion are held from outside; what they reach comes back to life through
// the tracing hook, so every object is visited once.
uint32_t ObjectTable::partition_live(uint32_t first, uint32_t end) {
  std::vector<ObjectHeader*> worklist;
  g_worklist = &worklist;
  g_gc_tracing = true;
  for (uint32_t i = first; i < end; ++i)
    if (at(i)->count > 0) reach(at(i));
  while (!worklist.empty()) {
    ObjectHeader* object = worklist.back();
    worklist.pop_back();
    if (!object->being_destroyed()) object->ops->visit_children(object, +1);
  }
  g_gc_tracing = false;
  g_worklist = nullptr;

  uint32_t live = first;
  for (uint32_t i = first; i < end; ++i) {
    ObjectHeader* object = at(i);
    bool reached = object->tag & OBJECT_GC_REACHED;
    object->tag &= ~(OBJECT_GC_REACHED | OBJECT_GC_CANDIDATE);
    if (reached) swap_entries(i, live++);
  }
  return live;
}

// Runs the finaliser of each garbage object once per collection, on a pooled
// interpreter. Returns whether any ran.
bool ObjectTable::run_finalizers(uint32_t first, uint32_t end) {
  bool ran = false;
  for (uint32_t i = first; i < end; ++i) {
    ObjectHeader* object = at(i);
    uint32_t t = object->tag;
    if (!(t & OBJECT_HAS_FINALIZER) || (t & (OBJECT_DESTROYING | OBJECT_FINALIZED_THIS_CYCLE))) continue;
    object->tag |= OBJECT_FINALIZED_THIS_CYCLE;
    PooledInterpreterScope scope;
    ++object->count;
    object->ops->before_destroy(object);
    --object->count;
    ran = true;
  }
  return ran;
}

void ObjectTable::collect_cycles() {
  if (disabled()) return;
  drain_deferred_destroys();
  {
    DisabledScope guard(*this);
    sweep(0, count_);
  }
  DisabledScope guard(*this);
  uint32_t end = count_;
  while (end > 0) {
    visit_range(0, end, -1);
    uint32_t live = partition_live(0, end);
    visit_range(live, end, +1);

    if (run_finalizers(live, end)) {
      // Finalisers may have made objects or stored garbage somewhere:
      // run the trial again over the garbage and whatever is new.
      end = count_;
      visit_range(live, end, -1);
      live = partition_live(live, end);
      visit_range(live, end, +1);
    }

    // Drop every finaliser flag first: destroying one garbage object may
    // release another, which must not be finalised a second time.
    for (uint32_t i = live; i < end; ++i) at(i)->tag &= ~OBJECT_HAS_FINALIZER;
    for (uint32_t i = live; i < end; ++i) ObjectHeader::destroy(at(i));
    for (uint32_t i = live; i < end; ++i) free_object(at(i));
    if (pending_ < 0) pending_ = 0;

    // Close the gap; anything registered during the frees moves down.
    uint32_t garbage = end - live;
    for (uint32_t i = end; i < count_; ++i) place(i - garbage, at(i));
    count_ -= garbage;
    if (garbage == 0) break;
    end = count_;
  }
  // Survivors that were finalised keep their flag for a later drop to zero.
  for (uint32_t i = 0; i < count_; ++i) at(i)->tag &= ~OBJECT_FINALIZED_THIS_CYCLE;
  young_start_ = count_;
  pending_ = 0;
}

void ObjectTable::relieve_memory() {
  if (disabled()) return;
  DisabledScope guard(*this);
  uint32_t needed = count_ / PAGE_ENTRIES + 1;  // the used pages and one spare
  if (needed < page_count_) {
    for (uint32_t p = needed; p < page_count_; ++p) runtime_free(pages_[p], PAGE_BYTES);
    auto** shrunk = static_cast<ObjectHeader***>(runtime_alloc(needed * sizeof(ObjectHeader**)));
    std::memcpy(shrunk, pages_, needed * sizeof(ObjectHeader**));
    runtime_free(pages_, page_count_ * sizeof(ObjectHeader**));
    pages_ = shrunk;
    page_count_ = needed;
    capacity_ = page_count_ * PAGE_ENTRIES;
  }
  for (uint32_t i = 0; i < count_; ++i) at(i)->ops->spare(at(i));
}
