// The header every counted script object starts with, and the per-class
// operation record it points at.
#pragma once
#include <cstdint>

struct OpsTable;
class Interpreter;
class ScriptValue;
struct HostClassRecord;

// Header tag flags above the five type bits. Values made from an object carry
// only the type; these bits live in the header alone.
constexpr uint32_t OBJECT_DESTROYING = 0x40;  // release under way or done
constexpr uint32_t OBJECT_HAS_FINALIZER = 0x80;
constexpr uint32_t OBJECT_FINALIZED_THIS_CYCLE = 0x100;  // collector-private

struct ObjectHeader {
  uint32_t tag = 0;
  ObjectHeader* self = nullptr;
  const OpsTable* ops = nullptr;
  int32_t count = 0;
  // The object's entry in the object table, for the kinds freed at once.
  uint32_t table_slot = 0;

  uint32_t type() const { return tag & 0x1F; }
  bool being_destroyed() const { return tag & OBJECT_DESTROYING; }

  // Typed objects (strings, arrays, functions...): the type comes from the
  // operation record's type word.
  void init_typed(const OpsTable* ops);

  // Out of line: the last reference went away. Deep chains are released
  // iteratively (see drain_deferred_destroys).
  static void destroy(ObjectHeader* object);
};

// Releases whatever destroy() put aside to bound its recursion; collections
// call it before they look at counts.
void drain_deferred_destroys();

// Collector-private header flags for the trial deletion in progress.
constexpr uint32_t OBJECT_GC_CANDIDATE = 0x200;
constexpr uint32_t OBJECT_GC_REACHED = 0x400;

// Set while the full collection is finding what is reachable: an object of the
// trial whose count comes back from zero has just been reached.
extern bool g_gc_tracing;
void gc_note_reached(ObjectHeader* object);

// Adds delta to an object's reference count; the building block of every
// visit_children slot.
inline void gc_visit_object(int delta, ObjectHeader* object) {
  if (!object) return;
  object->count += delta;
  if (g_gc_tracing && delta > 0 && object->count == 1) gc_note_reached(object);
}
// gc_visit_value lives beside ScriptValue in value.h.

// The per-class record of object operations. Constant and static: one per
// object class, the only per-object dispatch word.
struct OpsTable {
  static constexpr uint32_t SIZE_MASK = 0xFFFF;
  // The object is registered with the object table when adopted and its
  // memory is freed by the table's sweep.
  static constexpr uint32_t TABLE_OWNED = 0x10000;
  // Frames, classes, code units and class-like objects: they carry a level
  // and an outer link.
  static constexpr uint32_t SCOPE_OBJECT = 0x20000;
  // Table-owned, and freed as soon as its last reference goes (outside a
  // collection) instead of at the next sweep: for the short-lived objects
  // every closure makes, which nothing reads once they are destroyed.
  static constexpr uint32_t FREE_AT_ONCE = 0x40000;

  const HostClassRecord* host_class;
  uint32_t type_word;
  uint32_t size_word;

  void (*free_memory)(ObjectHeader*);
  void (*release_members)(ObjectHeader*);
  void (*visit_children)(ObjectHeader*, int delta);
  void (*invoke)(ObjectHeader*, Interpreter*);
  const ScriptValue* (*find_member)(ObjectHeader*, const ScriptValue& primary, const ScriptValue& secondary,
                                    bool inherited, uint32_t* accessibility, bool* no_cache);
  void (*define_member)(ObjectHeader*, const ScriptValue& primary, const ScriptValue& value,
                        const ScriptValue& secondary, uint32_t accessibility);
  const ScriptValue* (*outer)(ObjectHeader*);
  void (*set_outer)(ObjectHeader*, const ScriptValue& outer);
  void (*before_destroy)(ObjectHeader*);
  void (*spare)(ObjectHeader*);

  uint32_t value_type() const { return type_word & 0xFFFF; }
  uint32_t object_size() const { return size_word & SIZE_MASK; }
  bool table_owned() const { return size_word & TABLE_OWNED; }
  bool scope_object() const { return size_word & SCOPE_OBJECT; }
  bool free_at_once() const { return size_word & FREE_AT_ONCE; }
};

// The defaults of the optional slots.
namespace ops_default {
void no_op(ObjectHeader*);
void no_visit(ObjectHeader*, int);
void invoke_op_call(ObjectHeader*, Interpreter*);
const ScriptValue* find_undefined(ObjectHeader*, const ScriptValue&, const ScriptValue&, bool, uint32_t*, bool*);
void define_nothing(ObjectHeader*, const ScriptValue&, const ScriptValue&, const ScriptValue&, uint32_t);
const ScriptValue* outer_null(ObjectHeader*);
void set_outer_nothing(ObjectHeader*, const ScriptValue&);
}  // namespace ops_default

// An OpsTable with every optional slot at its default; classes override what
// they need with designated fields after calling this.
constexpr OpsTable make_ops_table(const HostClassRecord* host_class, uint32_t value_type, uint32_t size,
                                  bool table_owned, void (*free_memory)(ObjectHeader*)) {
  return OpsTable{host_class,
                  value_type | (4u << 16),
                  (size & OpsTable::SIZE_MASK) | (table_owned ? OpsTable::TABLE_OWNED : 0u),
                  free_memory,
                  ops_default::no_op,
                  ops_default::no_visit,
                  ops_default::invoke_op_call,
                  ops_default::find_undefined,
                  ops_default::define_nothing,
                  ops_default::outer_null,
                  ops_default::set_outer_nothing,
                  ops_default::no_op,
                  ops_default::no_op};
}
