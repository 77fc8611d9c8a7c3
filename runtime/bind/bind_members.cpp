/*
 * Builds the argument class error for native members: it names the native function, the position
 * (0 for the receiver), the expected host class's value, and the actual value's class, or an
 * undefined value when the value has none.
 */
#include "runtime/bind/bind_members.h"

#include "runtime/vm/error_builders.h"

namespace binding {

void raise_wrong_argument(Interpreter* in, int32_t position, HostClassRecord* expected, const ScriptValue& actual) {
  Class* actual_class = class_of(actual);
  raise_argument_type_error(ScriptString::from_literal("NativeFunction"), position, host_class(expected)->value(),
                            actual_class ? actual_class->value() : ScriptValue(), in);
}

void raise_wrong_self(NativeCallArgs* a, HostClassRecord* expected) {
  raise_wrong_argument(a->interpreter, 0, expected, a->self);
}

}  // namespace binding
