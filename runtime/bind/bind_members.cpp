#include "runtime/bind/bind_members.h"

#include "runtime/vm/error_builders.h"

namespace binding {

void raise_wrong_self(NativeCallArgs* a, HostClassRecord* expected) {
    Class* actual = class_of(a->self);
    raise_argument_type_error(ScriptString::from_literal("NativeFunction"), 0, host_class(expected)->value(),
                              actual ? actual->value() : ScriptValue(), a->interpreter);
}

}  // namespace binding
