// Members of the value classes: what every value answers through Any, and
// the number conversions of Int and Float.
#include <cstdio>
#include <string>

#include "runtime/library/array.h"
#include "runtime/bind/bind.h"
#include "runtime/core/builtin_records.h"
#include "runtime/library/container_text.h"
#include "runtime/vm/function.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/library/map.h"
#include "runtime/library/object_name.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/serial_objects.h"
#include "runtime/text/string_value.h"
#include "runtime/core/value_conversions.h"

namespace {
ScriptValue value_class(const ScriptValue& self) {
  Class* c = class_of(self);
  return c ? c->value() : ScriptValue();
}

ScriptValue identical(const ScriptValue& self, const ScriptValue& other) {
  return ScriptValue::from_bool(ScriptValue::raw_equal(self, other));
}

ScriptValue any_to_s(const ScriptValue& self) {
  std::string text = "<";
  text += string_view_of(object_name(self));
  text += ">";
  return string_value_of(text);
}

ScriptValue any_object_name(const ScriptValue& self) { return object_name(self); }

// v in array: identical elements match at once; others answer through their
// "op_eq" with v.
bool in_array(const ScriptValue& self, const ScriptValue& array) {
  Array* a = array_part_of(array);
  if (!a) return false;
  ScriptValue keep = array;
  for (int32_t i = 0; i < a->length(); ++i) {
    ScriptValue e = a->elements[i];
    if (ScriptValue::raw_equal(e, self)) return true;
    if (send_value(e, predefined_identifier(ID_OP_EQ), {self}).truthy()) return true;
    if (current_interpreter()->exception_pending()) return false;
  }
  return false;
}

// v in set: the set's lookup, which also answers the default for absent keys.
bool in_set(const ScriptValue& self, const ScriptValue& set) {
  Map* m = map_of(set);
  return m && m->lookup(self).truthy();
}

// Writes the value's text and a line end to standard output; gives the value.
ScriptValue any_p(const ScriptValue& self) {
  const ScriptValue& out = runtime_roots().stdout_stream;
  if (out.truthy()) send_value(out, ScriptIdentifier("println"), {self});
  return self;
}

int32_t int_to_i(const ScriptValue& self) { return self.as_int(); }
float int_to_f(const ScriptValue& self) { return float(self.as_int()); }
int32_t float_to_i(const ScriptValue& self) { return float_to_int(self.as_float()); }
float float_to_f(const ScriptValue& self) { return self.as_float(); }
ScriptValue number_to_s(const ScriptValue& self) {
  std::string text;
  write_text_of(text, self);
  return string_value_of(text);
}
}  // namespace

void bind_any_members(Class* any) {
  bind<value_class>(any, "class");
  bind<value_class>(any, "get_class");
  bind<any_object_name>(any, "object_name");
  bind<object_name_list>(any, "object_name_list");
  bind<any_to_s>(any, "to_s");
  bind_keyed<identical>(any, "op_eq", &class_record_Any);
  bind_keyed<in_array>(any, "op_in", &class_record_Array);
  bind_keyed<in_set>(any, "op_in", &class_record_Set);
  bind<any_p>(any, "p");
}

void bind_int_members(Class* klass) {
  bind<int_to_i>(klass, "to_i");
  for (const char* name : {"to_f", "f", "F"})
    bind_method(klass, ScriptIdentifier(name), &binding::Function<int_to_f>::descriptor);
  bind<number_to_s>(klass, "to_s");
}

void bind_float_members(Class* klass) {
  bind<float_to_i>(klass, "to_i");
  for (const char* name : {"to_f", "f", "F"})
    bind_method(klass, ScriptIdentifier(name), &binding::Function<float_to_f>::descriptor);
  bind<number_to_s>(klass, "to_s");
}
