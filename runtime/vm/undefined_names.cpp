// Names that are not defined: the nearest known name of a code unit, and the
// error that suggests it.
#include "runtime/code/code.h"
#include "runtime/text/edit_distance.h"
#include "runtime/vm/error.h"
#include "runtime/vm/undefined_names.h"

namespace {
struct Nearest {
  const ScriptValue& wanted;
  uint32_t best = 0xFFFFFF;
  ScriptValue result;

  // A candidate wins only when strictly nearer and not the name itself.
  void consider(const ScriptValue& candidate) {
    if (!candidate.is_string()) return;
    uint32_t d = edit_distance_values(wanted, candidate);
    if (d != 0 && d < best) {
      best = d;
      result = candidate;
    }
  }
  void consider_scope(const Code* code, const ScopeRecord& scope) {
    for (uint32_t i = 0; i < scope.variable_count; ++i) consider(code_identifier(code, scope.variable_names + i));
  }
};
}  // namespace

ScriptValue Code::closest_identifier(const ScriptValue& name) const {
  Nearest nearest{name, 0xFFFFFF, ScriptValue()};
  members.for_each([&](MemberEntry* e) {
    nearest.consider(e->primary);
    return false;
  });
  for (int32_t i = 0; i < functions.count; ++i) nearest.consider_scope(this, functions.as<FunctionRecord>()[i]);
  for (int32_t i = 0; i < scopes.count; ++i) nearest.consider_scope(this, scopes.as<ScopeRecord>()[i]);
  for (int32_t i = 0; i < classes.count; ++i) nearest.consider_scope(this, classes.as<ClassRecord>()[i]);
  return nearest.result;
}

void raise_undefined_name(Interpreter* in, const Code* code, const ScriptValue& name) {
  ScriptValue pick = code ? code->closest_identifier(name) : ScriptValue();
  if (pick.truthy())
    raise_error_on(in, "UnsupportedError", "XRE1021", {{"object", name}, {"pick", pick}});
  else
    raise_error_on(in, "UnsupportedError", "XRE1015", {{"object", name}});
}
