// Native library objects (streams, directory listings...) that scripts hold
// as values: a C++ object whose first word is its dispatch table, directly
// followed by a script object header. Values refer to the header; the native
// object is found again by stepping back over the dispatch word.
#pragma once
#include <cstddef>
#include <new>

#include "runtime/object/class.h"
#include "runtime/core/memory.h"
#include "runtime/core/script_object.h"

class NativeObject {
 public:
  NativeObject() = default;
  NativeObject(const NativeObject&) = delete;
  NativeObject& operator=(const NativeObject&) = delete;
  virtual ~NativeObject() = default;

  ScriptObject header;

  // Where the header sits: right after the dispatch word.
  static constexpr std::size_t HEADER_OFFSET = alignof(ScriptObject) > sizeof(void*) ? alignof(ScriptObject)
                                                                                     : sizeof(void*);

  // A new owning value for this object.
  ScriptValue value() { return ScriptValue::from_object(&header); }

  static NativeObject* from_header(ObjectHeader* header) {
    return reinterpret_cast<NativeObject*>(reinterpret_cast<char*>(header) - HEADER_OFFSET);
  }

  // Drops every reference and outside resource the object holds; runs when
  // the last reference goes (the memory itself is freed later, by the
  // object table). Must leave the object safe to visit and to destroy.
  virtual void release_resources() {}
  // Adds delta to the count of every value the object holds.
  virtual void visit_values(int delta) { header.visit_references(delta); }
};

namespace native_object_slots {
void release(ObjectHeader* object);
void visit(ObjectHeader* object, int delta);

template <class T>
void free_memory(ObjectHeader* object) {
  T* native = static_cast<T*>(NativeObject::from_header(object));
  native->~T();
  runtime_free(native, sizeof(T));
}
}  // namespace native_object_slots

// The operation record of every embedded native class T registered as
// `record`.
template <class T>
constexpr OpsTable native_object_ops(const HostClassRecord* record) {
  static_assert(sizeof(T) <= OpsTable::SIZE_MASK, "object size must fit the size word");
  OpsTable t = make_ops_table(record, TYPE_OBJECT, sizeof(T), true, native_object_slots::free_memory<T>);
  t.release_members = native_object_slots::release;
  t.visit_children = native_object_slots::visit;
  return t;
}

// Builds a T in runtime memory as an instance of the class registered for
// `record`, and returns the owning value of it. `ops` must be
// native_object_ops<T>.
template <class T, class... Args>
ScriptValue make_native_object(const OpsTable& ops, HostClassRecord& record, Args&&... args) {
  T* native = new (runtime_alloc(sizeof(T))) T(static_cast<Args&&>(args)...);
  native->header.init(&ops, host_class(&record));
  return ScriptValue::adopt(&native->header);
}

// The native object embedded in a value, or null for any other value.
NativeObject* as_native_object(const ScriptValue& value);
