// Making instances: calling a class runs its native constructor or makes a
// generic object, gives it its instance variables and runs "initialize".
#include "runtime/object/class.h"
#include "runtime/object/class_walk.h"
#include "runtime/code/code_records.h"
#include "runtime/object/constant_initialiser.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"
#include "runtime/library/object_name.h"

namespace {
void free_instance(ObjectHeader* object) { runtime_free(object, sizeof(ScriptObject)); }
// Plain instances are recognised by the identity of this table: is_plain_script_instance compares
// an object's ops against it.
constexpr OpsTable make_instance_ops() {
  OpsTable t = make_ops_table(&class_record_Any, 0, sizeof(ScriptObject), true, free_instance);
  t.visit_children = ScriptObject::visit_instance;
  return t;
}
const OpsTable instance_ops = make_instance_ops();

// Calls `function` with `this` = self and no arguments, discarding results.
void call_for_effect(const ScriptValue& function, const ScriptValue& self) {
  Interpreter* in = begin_call_n(0);
  in->frame->self = self;
  invoke_value(function, in);
  in->take_results();
}

// Scopes are added bases first, so base scopes sit first in the instance; for A inheriting B, B's
// scope is added before A's. A class with no instance variables adds nothing. Otherwise values[0],
// when it is an object, is the initialiser: it is stored as constants where possible, and
// otherwise called with `this` = instance.
void init_scope_chain(Class* root, ScriptObject* instance) {
  for_each_class_bases_first(root, [instance](Class* klass) {
    const auto* record = static_cast<const ClassRecord*>(klass->scope);
    if (!record->instance_variable_count) return;
    instance->add_instance_scope(record);
    if (klass->values.count == 0 || !klass->values[0].is_object()) return;
    const ScriptValue& initialiser = klass->values[0];
    if (!store_constant_initialisers(current_interpreter(), initialiser, instance))
      call_for_effect(initialiser, ScriptValue::from_object(instance));
  });
}

// Runs the prepared call to `initialize` now, returning to native code, and
// makes the instance its first result.
void initialize_and_return(Interpreter* in, const ScriptValue& initialize, const ScriptValue& instance) {
  // The call reuses the current frame, so the frame's continuation and result count are saved
  // first. Pointing return_pc at end_word makes run_pending_call return here instead of continuing
  // in script code.
  CallFrame* f = in->frame;
  const uint16_t* continuation = f->return_pc;
  int32_t need = f->need;
  f->self = instance;
  f->return_pc = &in->end_word;
  invoke_value(initialize, in);
  in->run_pending_call();
  // Back in the caller: its continuation is where the call was made from.
  in->frame->pc = continuation;
  // The instance replaces whatever "initialize" returned, but only when the caller wants a result
  // and nothing was raised.
  if (need > 0 && !in->exception_pending()) in->reg(in->result_register) = instance;
}
}  // namespace

ScriptValue new_script_instance(Class* klass) {
  auto* o = new (runtime_alloc(sizeof(ScriptObject))) ScriptObject();
  o->init(&instance_ops, klass);
  return ScriptValue::adopt(o);
}

bool is_plain_script_instance(const ScriptValue& value) {
  return value.type() == TYPE_OBJECT && value.object()->ops == &instance_ops;
}

void init_instance_variables(Class* klass, const ScriptValue& instance) {
  if (instance.type() != TYPE_OBJECT) return;
  init_scope_chain(klass, static_cast<ScriptObject*>(instance.object()));
}

void finish_singleton(Class* klass) {
  ScriptValue self = klass->value();
  init_instance_variables(klass, self);
  int32_t access;
  ScriptValue initialize = *cached_lookup(self, predefined_identifier(ID_INITIALIZE), &access);
  if (access >= 0) call_for_effect(initialize, self);
}

// A singleton's call is forwarded to its call operator, and a missing one returns nothing. A
// native class must have a constructor, or XRE1013 is raised. A script class gets its instance
// from an inherited native constructor when there is one, and otherwise a plain instance. It then
// gets instance variables and "initialize".
void Class::construct(ObjectHeader* object, Interpreter* in) {
  auto* klass = static_cast<Class*>(object);
  ScriptValue self = klass->value();
  if (klass->flags & CLASS_SINGLETON) {
    int32_t access;
    ScriptValue op_call = *cached_lookup(self, predefined_identifier(ID_OP_CALL), &access);
    if (access < 0) return;
    in->frame->self = self;
    invoke_value(op_call, in);
    return;
  }
  if (klass->flags & CLASS_NATIVE) {
    ScriptValue constructor = klass->native_constructor(0);
    if (!constructor.truthy()) {
      raise_error_on(in, "RuntimeError", "XRE1013", {{"object", object_name(self)}});
      return;
    }
    CallFrame* f = in->frame;
    int32_t need = f->need;
    invoke_value(constructor, in);
    // When the caller wants no result, the constructed object is never given its instance
    // variables.
    if (!in->exception_pending() && need > 0) init_instance_variables(klass, in->reg(in->result_register));
    return;
  }
  ScriptValue instance;
  ScriptValue constructor = klass->native_constructor(0);
  if (constructor.truthy()) {
    Interpreter* inner = begin_call();
    invoke_value(constructor, inner);
    instance = inner->result_at(0);
    if (in->exception_pending()) return;
  } else {
    instance = new_script_instance(klass);
  }
  // The object from a native constructor is reclassed to this script class, so this class's
  // members are found on it.
  if (instance.type() == TYPE_OBJECT) static_cast<ScriptObject*>(instance.object())->set_class(klass);
  init_instance_variables(klass, instance);
  if (in->exception_pending()) return;
  int32_t access;
  // "initialize" is looked up on the class value, with inheritance; a negative access means no
  // such member, and the instance is then returned as it is.
  ScriptValue initialize = *cached_lookup(self, predefined_identifier(ID_INITIALIZE), &access);
  if (access >= 0) {
    initialize_and_return(in, initialize, instance);
    return;
  }
  in->set_return_value(instance);
}
