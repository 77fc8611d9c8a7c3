#include <string>

#include "runtime/library/array_methods.h"
#include "runtime/library/container_equal.h"
#include "runtime/library/container_text.h"
#include "runtime/library/values.h"

namespace values_members {
namespace {
const Values& cell(const ScriptValue& self) { return *static_cast<const Values*>(self.object()); }
}  // namespace

ScriptValue size(const ScriptValue& self) {
  int32_t n = 0;
  for (const ScriptValue* link = &self; link->type() == TYPE_VALUES; link = &cell(*link).tail) ++n;
  return ScriptValue::from_int(n);
}

// Any position at or below 0 reads the head; past the end is undefined.
ScriptValue op_at(const ScriptValue& self, const ScriptValue& i) {
  int32_t index = i.as_int();
  const ScriptValue* link = &self;
  for (int32_t k = 0; k < index && link->type() == TYPE_VALUES; ++k) link = &cell(*link).tail;
  return link->type() == TYPE_VALUES ? cell(*link).head : undefined_value;
}

ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other) {
  return ScriptValue::from_bool(values_lists_equal(self, other));
}

ScriptValue to_s(const ScriptValue& self) {
  std::string text;
  write_values_text(text, self);
  return string_value_of(text);
}

// The last link hands over to the Int 0, whose own block_next ends the loop.
IterationResults block_next(const ScriptValue& self) {
  const Values& v = cell(self);
  if (v.tail.is_undefined()) return {ScriptValue::from_int(0), v.head};
  return {v.tail, v.head};
}
}  // namespace values_members
