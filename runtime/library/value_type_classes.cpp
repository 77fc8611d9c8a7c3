// Which class answers for each kind of value that is not an object of its
// own: Int, Float, the four string forms, arrays, functions...
#include "runtime/library/array.h"
#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/vm/function.h"
#include "runtime/vm/native.h"
#include "runtime/text/string_value.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/library/values.h"

// Registers, for each built-in value type tag, the class record whose class answers for that kind
// of value, then links some of those classes by inheritance. Several tags share one record: both
// Bool tags use class_record_Bool, and all four string tags use StringBody's class. The inherit
// calls then place Fun under Method, and Lambda and Fiber under Fun. As a result, a Lambda or a
// Fiber also reaches Method's members through Fun, and Int sits under Float.
void register_value_type_classes() {
  set_value_type_record(TYPE_NULL, &class_record_Null);
  set_value_type_record(TYPE_UNDEFINED, &class_record_Undefined);
  set_value_type_record(TYPE_FALSE, &class_record_Bool);
  set_value_type_record(TYPE_TRUE, &class_record_Bool);
  set_value_type_record(TYPE_IMMEDIATE, &class_record_ImmediateValue);
  set_value_type_record(TYPE_INT, &class_record_Int);
  set_value_type_record(TYPE_FLOAT, &class_record_Float);
  for (uint32_t t : {TYPE_SMALL_STRING, TYPE_LITERAL_STRING, TYPE_INTERNED_STRING, TYPE_HEAP_STRING})
    set_value_type_record(t, &StringBody::host_class);
  set_value_type_record(TYPE_ARRAY, &class_record_Array);
  set_value_type_record(TYPE_VALUES, &Values::host_class);
  set_value_type_record(TYPE_NATIVE_METHOD, &class_record_NativeMethod);
  set_value_type_record(TYPE_NATIVE_FUN, &class_record_NativeFun);
  set_value_type_record(TYPE_METHOD, &class_record_Method);
  set_value_type_record(TYPE_FUN, &class_record_Fun);
  set_value_type_record(TYPE_LAMBDA, &class_record_Lambda);
  set_value_type_record(TYPE_FIBER, &class_record_Fiber);
  set_value_type_record(TYPE_TREE_NODE, &TreeNode::host_class);
  // An Int is accepted wherever a Float is.
  host_class(&class_record_Int)->inherit(host_class(&class_record_Float));
  host_class(&class_record_Fun)->inherit(host_class(&class_record_Method));
  host_class(&class_record_Lambda)->inherit(host_class(&class_record_Fun));
  host_class(&class_record_Fiber)->inherit(host_class(&class_record_Fun));
}
