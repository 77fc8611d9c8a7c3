#include <string>

#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/text/string_value.h"

const ScriptValue& code_identifier(const Code* code, uint32_t index) {
  if (!code || index >= uint32_t(code->identifiers.count)) return undefined_value;
  return code->identifiers[int32_t(index)];
}

// Only scopes that are entries of the unit's class table carry a class
// name; frames and the static empty scope do not.
const ClassRecord* class_record_in(const Code* code, const ScopeRecord* scope) {
  if (!code || !scope) return nullptr;
  const ClassRecord* records = code->classes.as<ClassRecord>();
  for (int32_t i = 0; i < code->classes.count; ++i)
    if (static_cast<const ScopeRecord*>(records + i) == scope) return records + i;
  return nullptr;
}

// An anonymous class or function still needs a readable name in messages:
// the place it was written stands in for it.
ScriptValue code_position_name(const Code* code, uint32_t position, uint32_t name_index) {
  if (!code) return ScriptString::from_literal("?");
  const ScriptValue& name = code_identifier(code, name_index);
  if (name_index != 0 && name.is_string()) return name;
  std::string text(code->source_name.is_string() ? string_view_of(code->source_name) : std::string_view());
  text += "(" + std::to_string(code->line_at(code->code.as<uint16_t>() + position)) + ")";
  return string_value_of(text);
}
