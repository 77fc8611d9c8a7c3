/*
 * Builds a callable object that stores a member name. When it is invoked, it asks the call's
 * `this` for its iterator through "each", looks the stored name up on that iterator's class, and
 * runs the member on the same frame with the iterator as `this`. The forwarder's ops table sets
 * the allocation size, freeing, releasing of the name and the invoke hook. The object is built
 * with placement new on runtime memory, and free_forwarder pairs the destructor with runtime_free
 * of the same size.
 */
#include "runtime/iteration/iterable_forwarder.h"

#include <new>

#include "runtime/object/class.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"

namespace {
void free_forwarder(ObjectHeader* object) {
  static_cast<IterableForwarder*>(object)->~IterableForwarder();
  runtime_free(object, sizeof(IterableForwarder));
}
void release_forwarder(ObjectHeader* object) { static_cast<IterableForwarder*>(object)->name.reset(); }

// The call frame is already pushed with the caller's arguments; the iterator
// takes the place of `this` and the member runs on that same frame, so its
// results are the forwarder's.
void invoke_forwarder(ObjectHeader* object, Interpreter* in) {
  ScriptValue name = static_cast<IterableForwarder*>(object)->name;
  ScriptValue iterator = send_value(in->frame->self, predefined_identifier(ID_EACH));
  // If "each" raised, nothing is looked up and the exception is left to propagate.
  if (in->exception_pending()) return;
  Class* klass = class_of(iterator);
  // Starting at -1 makes a classless iterator take the same missing-member path as a failed
  // lookup.
  int32_t access = -1;
  ScriptValue member = klass ? *cached_lookup(klass->value(), name, &access) : ScriptValue();
  if (access < 0) {
    raise_missing_member(in, iterator, name);
    return;
  }
  // Only `this` is replaced; the caller's arguments stay in the frame for the forwarded member.
  in->frame->self = iterator;
  invoke_value(member, in);
}

constexpr OpsTable make_forwarder_ops() {
  OpsTable t = make_ops_table(&class_record_Any, 0, sizeof(IterableForwarder), true, free_forwarder);
  t.release_members = release_forwarder;
  t.visit_children = ScriptObject::visit_instance;
  t.invoke = invoke_forwarder;
  return t;
}
}  // namespace

const OpsTable IterableForwarder::ops = make_forwarder_ops();

ScriptValue new_iterable_forwarder(const ScriptValue& name) {
  auto* f = new (runtime_alloc(sizeof(IterableForwarder))) IterableForwarder();
  f->init(&IterableForwarder::ops, any_class());
  f->name = name;
  return ScriptValue::adopt(f);
}
