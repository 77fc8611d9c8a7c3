// Script members of Exception, which every error class inherits: its native
// constructor, "initialize" and the readers of what an exception carries
// (vm/exception_object.h).
#include "runtime/bind/bind.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/core/builtin_records.h"
#include "runtime/text/string_value.h"
#include "runtime/vm/exception_object.h"

namespace {
// The native constructor: Exception (message = "").
ScriptValue construct_exception(const ScriptValue&, const ScriptValue& message) {
  return new_exception_object(host_class(&class_record_Exception), message);
}

// "initialize" (message = ""), run when an error class is called.
void initialize_exception(const ScriptValue& self, const ScriptValue& message) {
  if (ExceptionObject* e = ExceptionObject::of(self)) start_exception(e, message);
}

// The readers give null for a value that is not an exception object.
ScriptValue exception_message(const ScriptValue& self) {
  ExceptionObject* e = ExceptionObject::of(self);
  return e ? e->message : ScriptValue();
}
ScriptValue exception_backtrace(const ScriptValue& self) {
  ExceptionObject* e = ExceptionObject::of(self);
  return e ? e->backtrace : ScriptValue();
}
ScriptValue exception_to_s(const ScriptValue& self) { return exception_text(self); }
}  // namespace

void bind_exception_constructor(Class* klass) {
  bind_constructor<construct_exception>(klass, {{"message", empty_string}});
}

void bind_exception_members(Class* klass) {
  bind<initialize_exception>(klass, "initialize", {{"message", empty_string}});
  bind<exception_message>(klass, "message");
  bind<exception_backtrace>(klass, "backtrace");
  bind<exception_to_s>(klass, "to_s");
}
