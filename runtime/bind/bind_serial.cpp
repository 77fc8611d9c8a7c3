// "serialize" and "deserialize" of every stream: the value serialiser run
// on the receiving stream.
#include "runtime/bind/bind.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/io/stream.h"
#include "runtime/io/value_serializer.h"

namespace {
// Bound on Stream and reached by script subclasses too, whose instances hold
// no native stream: those have nothing to read or write.
void stream_serialize(const ScriptValue& self, const ScriptValue& value) {
  if (Stream* s = as_stream(self)) serialize_value(*s, value);
}

ScriptValue stream_deserialize(const ScriptValue& self) {
  Stream* s = as_stream(self);
  return s ? deserialize_value(*s) : undefined_value;
}
}  // namespace

void bind_stream_serial_members(Class* klass) {
  bind<stream_serialize>(klass, "serialize");
  bind<stream_deserialize>(klass, "deserialize");
}
