// Calling values that are not functions: the default invoke slot sends
// "op_call" to the object's class.
#include "runtime/interpreter.h"
#include "runtime/value.h"

namespace ops_default {
void invoke_op_call(ObjectHeader* object, Interpreter* interpreter) {
    raise_missing_member(interpreter, ScriptValue::from_object(object), "op_call");
}
}  // namespace ops_default
