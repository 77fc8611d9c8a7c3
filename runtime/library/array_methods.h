// The native members of the script classes Array, ArrayIter and Values, one
// function per member, named for it. `self` is always of the class and the
// arguments are already checked for their classes by the binding; optional
// arguments carry their defaults here.
#pragma once
#include "runtime/iteration/iteration_results.h"
#include "runtime/core/value.h"
#include "runtime/library/array.h"

namespace array_members {

ScriptValue s_new(const ScriptValue& size = ScriptValue::from_int(0));
// Here, so that a property read of `size` (a loop's bound) inlines it into
// its getter.
inline ScriptValue size(const ScriptValue& self) { return ScriptValue::from_int(array_part_of(self)->length()); }
ScriptValue empty(const ScriptValue& self);
ScriptValue resize(const ScriptValue& self, const ScriptValue& n);
ScriptValue upsize(const ScriptValue& self, const ScriptValue& n);
ScriptValue downsize(const ScriptValue& self, const ScriptValue& n);
ScriptValue slice(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n = ScriptValue::from_int(1));
ScriptValue splice(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n = ScriptValue::from_int(1));
ScriptValue pop_back(const ScriptValue& self);
ScriptValue pop_front(const ScriptValue& self);
int pop_back_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results);
int pop_front_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results);
ScriptValue push_back(const ScriptValue& self, const ScriptValue& value);
// push_back without a frame (see NativeDirect): any push that cannot hit the
// length limit.
int push_back_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results);
ScriptValue push_front(const ScriptValue& self, const ScriptValue& value);
ScriptValue erase(const ScriptValue& self, const ScriptValue& i, const ScriptValue& n = ScriptValue::from_int(1));
ScriptValue insert(const ScriptValue& self, const ScriptValue& i, const ScriptValue& value);
ScriptValue each(const ScriptValue& self);
ScriptValue reverse(const ScriptValue& self);
ScriptValue clone(const ScriptValue& self);
ScriptValue front(const ScriptValue& self);
ScriptValue back(const ScriptValue& self);
// The same without a frame for a non-empty array (an empty one raises, so
// it takes the full call).
bool front_get(const ScriptValue& self, ScriptValue& out);
bool back_get(const ScriptValue& self, ScriptValue& out);
ScriptValue clear(const ScriptValue& self);
ScriptValue assign(const ScriptValue& self, const ScriptValue& iterable);
ScriptValue append(const ScriptValue& self, const ScriptValue& iterable);
ScriptValue op_to_array(const ScriptValue& self);
ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_at(const ScriptValue& self, const ScriptValue& i);
ScriptValue op_set_at(const ScriptValue& self, const ScriptValue& i, const ScriptValue& value);
ScriptValue join(const ScriptValue& self, const ScriptValue& separator);
ScriptValue join(const ScriptValue& self);
ScriptValue to_s(const ScriptValue& self);
IterationResults block_first(const ScriptValue& self);

}  // namespace array_members

namespace array_iter_members {
IterationResults block_next(const ScriptValue& self);
// block_next without a frame (see NativeDirect).
int block_next_direct(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results);
}  // namespace array_iter_members

namespace values_members {
ScriptValue size(const ScriptValue& self);
ScriptValue op_at(const ScriptValue& self, const ScriptValue& i);
ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other);
ScriptValue to_s(const ScriptValue& self);
IterationResults block_next(const ScriptValue& self);
}  // namespace values_members
