#include "runtime/library/object_name.h"

#include <string>

#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/vm/function.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"
#include "runtime/vm/error.h"

namespace {
// The name of an object held as a member of its outer: "outer::key", with
// "#secondary" when the member is keyed. Scripts can nest classes a
// thousand deep; where the native stack has no room for the outer's name,
// the name stops at "..." with the stack-overflow error raised.
std::string qualified_name(const ScriptValue& value) {
  const ScriptValue& outer = value.outer();
  Class* holder = Class::of(outer);
  if (!holder) return {};
  if (native_recursion_refused()) return "...";
  ScriptValue key = holder->find_key_of(value);
  if (key.type() != TYPE_VALUES) return {};
  auto* pair = static_cast<Values*>(key.object());
  std::string text(string_view_of(object_name(outer)));
  text += "::";
  text += string_view_of(pair->head);
  if (pair->tail.type() == TYPE_VALUES) {
    const ScriptValue& secondary = static_cast<Values*>(pair->tail.object())->head;
    if (!secondary.is_undefined()) {
      text += "#";
      text += string_view_of(object_name(secondary));
    }
  }
  return text;
}

// A class or function that was never named is called after where it was
// written, so no message shows an empty name.
ScriptValue class_object_name(Class* c) {
  ScriptValue name = c->name();
  if (string_data_size(name) > 0) return name;
  const ClassRecord* record = class_record_in(c->code_unit(), c->scope);
  return code_position_name(c->code_unit(), c->scope ? c->scope->position : 0, record ? record->generator_data : 0);
}

ScriptValue function_object_name(const Method* m) {
  ScriptValue name = m->name();
  if (name.is_string() && string_data_size(name) > 0) return name;
  const FunctionRecord* f = m->function;
  return code_position_name(m->code.is_null() ? nullptr : m->code_unit(), f ? f->position : 0, f ? f->name : 0);
}
}  // namespace

ScriptValue object_name(const ScriptValue& value) {
  switch (value.type()) {
    case TYPE_NULL:
      return ScriptString::from_literal("null");
    case TYPE_UNDEFINED:
      return ScriptString::from_literal("undefined");
    case TYPE_FALSE:
      return ScriptString::from_literal("false");
    case TYPE_TRUE:
      return ScriptString::from_literal("true");
    case TYPE_INT:
    case TYPE_FLOAT: {
      std::string text;
      write_text_of(text, value);
      return string_value_of(text);
    }
    default:
      break;
  }
  if (value.is_string()) return value;
  std::string qualified = qualified_name(value);
  if (!qualified.empty()) return string_value_of(qualified);
  if (Class* c = Class::of(value)) return class_object_name(c);
  if (const Method* m = as_script_function(value)) return function_object_name(m);
  Class* klass = class_of(value);
  std::string text = "(instance of ";
  text += string_view_of(object_name(klass ? klass->value() : ScriptValue()));
  text += ")";
  return string_value_of(text);
}
