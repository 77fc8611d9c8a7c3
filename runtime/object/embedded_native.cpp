#include "runtime/object/embedded_native.h"

namespace native_object_slots {
void release(ObjectHeader* object) { NativeObject::from_header(object)->release_resources(); }
void visit(ObjectHeader* object, int delta) { NativeObject::from_header(object)->visit_values(delta); }
}  // namespace native_object_slots

// Every embedded class shares the release slot, which tells its objects
// apart from plain script instances without a registry.
NativeObject* as_native_object(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT) return nullptr;
  ObjectHeader* header = value.object();
  if (header->ops->release_members != native_object_slots::release) return nullptr;
  return NativeObject::from_header(header);
}
