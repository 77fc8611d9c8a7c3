// Reloading a class in place when the script that defines it runs again:
// live instances keep their identity and gain the new instance variables.
#include <utility>
#include <vector>

#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/core/runtime.h"
#include "runtime/vm/error.h"

namespace {
const ClassRecord* instance_scope(const Class* c) { return static_cast<const ClassRecord*>(c->scope); }

// Instance variables of one class scope by name, carried across the change of
// scope record.
std::vector<std::pair<ScriptValue, ScriptValue>> save_by_name(ScriptObject* instance, const Class* c) {
  std::vector<std::pair<ScriptValue, ScriptValue>> saved;
  const ClassRecord* record = instance_scope(c);
  for (uint32_t i = 0; i < record->instance_variable_count; ++i)
    saved.emplace_back(code_identifier(c->code_unit(), record->instance_variable_names + i),
                       *instance->field(i, record));
  return saved;
}

// A variable the saved set does not name reads undefined, as an absent key
// of the saved map would, rather than the null of a fresh store.
void restore_by_name(ScriptObject* instance, const Class* c,
                     const std::vector<std::pair<ScriptValue, ScriptValue>>& saved) {
  const ClassRecord* record = instance_scope(c);
  for (uint32_t i = 0; i < record->instance_variable_count; ++i) {
    const ScriptValue& name = code_identifier(c->code_unit(), record->instance_variable_names + i);
    ScriptValue restored = undefined_value;
    for (auto& [key, value] : saved)
      if (ScriptValue::raw_equal(key, name)) restored = value;
    instance->set_field(i, record, restored);
  }
}
}  // namespace

// Classes held as members are reloaded in turn, as deep as a script nested
// them: where the native stack has no room left the reload stops there, with
// the stack-overflow error raised.
void reload_class(Class* old_class, Class* new_class) {
  if (old_class->reload_guard || (old_class->flags & CLASS_NATIVE) || (new_class->flags & CLASS_NATIVE)) return;
  if (native_recursion_refused()) return;
  ScriptValue keep_old = old_class->value(), keep_new = new_class->value();
  old_class->reload_guard = 1;

  // Oldest base first, so the bases keep the new class's order.
  for (uint32_t n = new_class->base_count(); n-- > 0;) old_class->inherit(new_class->bases[n]);

  std::vector<MemberEntry*> entries;
  new_class->members.for_each([&](MemberEntry* e) {
    entries.push_back(e);
    return false;
  });
  for (MemberEntry* e : entries) {
    ScriptValue primary = e->primary, secondary = e->secondary;
    ScriptValue value = new_class->values[int32_t(e->index)];
    old_class->define_or_reload(primary, value, secondary, e->accessibility());
  }

  // Collected into owning values first: reloading allocates, and a sweep
  // in between would reorder the table under the walk.
  std::vector<ScriptValue> instances;
  ObjectTable& table = runtime().objects;
  for (uint32_t i = 0; i < table.object_count(); ++i) {
    ScriptValue v = table.object_at(i);
    if (v.type() == TYPE_OBJECT && v.object() != old_class && is_instance_of(v, old_class))
      instances.push_back(std::move(v));
  }
  for (ScriptValue& v : instances) {
    auto* instance = static_cast<ScriptObject*>(v.object());
    auto saved = save_by_name(instance, old_class);
    if (instance_scope(new_class)->instance_variable_count) instance->add_instance_scope(instance_scope(new_class));
    restore_by_name(instance, new_class, saved);
  }

  old_class->parent = new_class->parent;
  old_class->code = new_class->code;
  old_class->scope = new_class->scope;
  old_class->reload_guard = 0;
}
