// The native members of the script classes Map, Set and MapIter, one function
// per member, named for it. `self` is always a Map (a Set for set_members);
// arguments are checked for their classes by the binding.
#pragma once
#include "runtime/iteration/iteration_results.h"
#include "runtime/core/value.h"

namespace map_members {

ScriptValue s_new();
ScriptValue size(const ScriptValue& self);
ScriptValue empty(const ScriptValue& self);
ScriptValue insert(const ScriptValue& self, const ScriptValue& key, const ScriptValue& value);
ScriptValue op_at(const ScriptValue& self, const ScriptValue& key);
ScriptValue erase(const ScriptValue& self, const ScriptValue& key);
ScriptValue clear(const ScriptValue& self);
ScriptValue each(const ScriptValue& self);
ScriptValue keys(const ScriptValue& self);
ScriptValue values(const ScriptValue& self);
IterationResults block_first(const ScriptValue& self);
ScriptValue clone(const ScriptValue& self);
ScriptValue assign(const ScriptValue& self, const ScriptValue& iterable);
ScriptValue append(const ScriptValue& self, const ScriptValue& iterable);
ScriptValue default_value(const ScriptValue& self);
ScriptValue set_default_value(const ScriptValue& self, const ScriptValue& value);
ScriptValue op_to_map(const ScriptValue& self);
ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other);
ScriptValue to_s(const ScriptValue& self);

}  // namespace map_members

namespace set_members {
ScriptValue s_new();
ScriptValue each(const ScriptValue& self);
ScriptValue to_s(const ScriptValue& self);
}  // namespace set_members

namespace map_iter_members {
IterationResults block_next(const ScriptValue& self);
}
