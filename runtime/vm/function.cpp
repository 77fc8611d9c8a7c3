/*
 * Creates the four kinds of script function and routes calls into them. make_function fills in the
 * code, record, entry pointer and plain_arity. adopt_function then registers the object with the
 * runtime's object table, and Fun, Lambda and Fiber also store their self. All the ops tables
 * share release and visit callbacks that branch on the type tag, because Fiber extends Fun, which
 * extends Method. On a call, Method and Fun check the ordered argument count first, and Fun and
 * Lambda put their self into the already pushed frame. Each then calls enter_function, where only
 * a lambda asks for its arguments to be fitted.
 */
#include "runtime/vm/function.h"

#include <type_traits>
#include <utility>

#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/error_builders.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"

HostClassRecord class_record_Method;
HostClassRecord class_record_Fun;
HostClassRecord class_record_Lambda;
HostClassRecord class_record_Fiber;

namespace {
template <class T>
void free_function(ObjectHeader* object) {
  static_cast<T*>(object)->~T();
  runtime_free(object, sizeof(T));
}

void release_function(ObjectHeader* object) {
  // The type tag tells which extra fields exist: Fiber adds interpreter, and every kind but Method
  // has self; the shared base layout makes these casts valid.
  auto* m = static_cast<Method*>(object);
  uint32_t t = object->type();
  if (t == TYPE_FIBER) static_cast<Fiber*>(m)->interpreter.reset();
  if (t != TYPE_METHOD) static_cast<Fun*>(m)->self.reset();
  m->code.reset();
  m->outer.reset();
}

void visit_function(ObjectHeader* object, int delta) {
  auto* m = static_cast<Method*>(object);
  uint32_t t = object->type();
  if (t == TYPE_FIBER) gc_visit_value(delta, static_cast<Fiber*>(m)->interpreter);
  if (t != TYPE_METHOD) gc_visit_value(delta, static_cast<Fun*>(m)->self);
  gc_visit_value(delta, m->code);
  gc_visit_value(delta, m->outer);
}

// Let the runtime read and replace the enclosing scope through the ops table without knowing the
// function kind.
const ScriptValue* function_outer(ObjectHeader* object) { return &static_cast<Method*>(object)->outer; }
void function_set_outer(ObjectHeader* object, const ScriptValue& outer) { static_cast<Method*>(object)->outer = outer; }

template <class T>
constexpr OpsTable function_ops(const HostClassRecord* record, uint32_t type) {
  OpsTable t = make_ops_table(record, type, sizeof(T), true, free_function<T>);
  t.release_members = release_function;
  t.visit_children = visit_function;
  t.outer = function_outer;
  t.set_outer = function_set_outer;
  return t;
}

// Fibers keep the collector's usual order: halting one runs script code.
template <class T>
constexpr OpsTable plain_function_ops(const HostClassRecord* record, uint32_t type) {
  OpsTable t = function_ops<T>(record, type);
  // Method, Fun and Lambda get FREE_AT_ONCE; the fiber table goes without it and gets a
  // before_destroy hook instead.
  t.size_word |= OpsTable::FREE_AT_ONCE;
  return t;
}

const OpsTable method_ops = plain_function_ops<Method>(&class_record_Method, TYPE_METHOD);
const OpsTable fun_ops = plain_function_ops<Fun>(&class_record_Fun, TYPE_FUN);
const OpsTable lambda_ops = plain_function_ops<Lambda>(&class_record_Lambda, TYPE_LAMBDA);
constexpr OpsTable make_fiber_ops() {
  OpsTable t = function_ops<Fiber>(&class_record_Fiber, TYPE_FIBER);
  // Destroying a suspended fiber first halts it, which runs its pending finally blocks.
  t.before_destroy = Fiber::halt;
  return t;
}
const OpsTable fiber_ops = make_fiber_ops();

// A lambda fits its arguments to its variables, which changes nothing when
// they already match; a Fun or Method takes exactly its parameters, with no
// rest parameter, as its variables. A fiber always starts its own way, and
// a function returning a constant is decided where it is called, never
// entered by the loop.
template <class T>
int32_t plain_arity_of(const FunctionRecord* function) {
  // Example: a Fun with 2 variables, max_params 2 and no varargs bit gets 2; the varargs bit, or a
  // third variable for a local, gives -1. A Lambda with 3 variables gets 3.
  int32_t variables = function->variable_count;
  if constexpr (std::is_same_v<T, Fiber>) return -1;
  if (function->returns_constant) return -1;
  if constexpr (std::is_same_v<T, Lambda>) return variables;
  return variables == function->max_params && !(function->flags & 2) ? variables : -1;
}

template <class T>
T* make_function(const OpsTable* ops, ScriptValue&& outer, Code* unit, const FunctionRecord* function) {
  auto* m = new (runtime_alloc(sizeof(T))) T();
  m->init_typed(ops);
  // The enclosing scope is taken over, not shared; new_closure moves its caller's value straight
  // in.
  m->outer.take(outer);
  m->code = ScriptValue::from_object(unit);
  m->function = function;
  // Computed once here as a pointer into the unit's instruction words at the record's position.
  m->entry = unit->code.as<uint16_t>() + function->position;
  m->plain_arity = plain_arity_of<T>(function);
  return m;
}

// Nothing is checked: the value must already hold a Code object.
Code* unit_of(const ScriptValue& code) { return reinterpret_cast<Code*>(code.object()); }

// Every function kind is table-owned: it goes straight to the table.
ScriptValue adopt_function(Method* f) {
  // Each new function enters the object table before any value refers to it.
  runtime().objects.register_object(f);
  return ScriptValue::from_object(f);
}

template <class T>
ScriptValue adopt_with_self(T* f, const ScriptValue& self) {
  f->self = self;
  return adopt_function(f);
}

// Ordered arguments against the function's bounds; a varargs function has no
// upper bound.
bool count_check(Method* m, Interpreter* interpreter) {
  const FunctionRecord* f = m->function;
  int32_t given = interpreter->frame->ordered;
  // Example with min 1 and max 3: a call with 0 ordered arguments raises with bounds 1 and 3,
  // while 5 arguments pass only with the varargs bit, whose error reports -1 as the upper bound.
  if (given == f->max_params) return true;
  bool varargs = f->flags & 2;
  if (given >= f->min_params && (varargs || given <= f->max_params)) return true;
  raise_argument_count_error(m->name(), given, f->min_params, varargs ? -1 : f->max_params, interpreter);
  return false;
}
}  // namespace

ScriptValue Method::name() const {
  Code* unit = code_unit();
  // A function with no code unit or no record is named by the empty string.
  if (!unit || !function) return empty_string;
  return code_identifier(unit, function->name);
}

ScriptValue new_method(const ScriptValue& outer, const ScriptValue& code, const FunctionRecord* function) {
  return adopt_function(make_function<Method>(&method_ops, ScriptValue(outer), unit_of(code), function));
}

ScriptValue new_fun(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                    const FunctionRecord* function) {
  return adopt_with_self(make_function<Fun>(&fun_ops, ScriptValue(outer), unit_of(code), function), self);
}

ScriptValue new_lambda(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                       const FunctionRecord* function) {
  return adopt_with_self(make_function<Lambda>(&lambda_ops, ScriptValue(outer), unit_of(code), function), self);
}

ScriptValue new_fiber(const ScriptValue& outer, const ScriptValue& self, const ScriptValue& code,
                      const FunctionRecord* function) {
  return adopt_with_self(make_function<Fiber>(&fiber_ops, ScriptValue(outer), unit_of(code), function), self);
}

ScriptValue new_closure(const FunctionRecord* function, ScriptValue&& outer, const ScriptValue& self, Code* unit) {
  switch (function->kind) {
    case 4:
      return adopt_with_self(make_function<Lambda>(&lambda_ops, std::move(outer), unit, function), self);
    case 5:
      return adopt_function(make_function<Method>(&method_ops, std::move(outer), unit, function));
    case 6:
      return adopt_with_self(make_function<Fiber>(&fiber_ops, std::move(outer), unit, function), self);
    // Any kind not handled above becomes a Fun.
    default:
      return adopt_with_self(make_function<Fun>(&fun_ops, std::move(outer), unit, function), self);
  }
}

const Method* as_script_function(const ScriptValue& value) {
  uint32_t t = value.type();
  // Every tag from TYPE_METHOD through TYPE_FIBER counts as a script function, so the Fun and
  // Lambda tags have to lie within that range.
  if (t < TYPE_METHOD || t > TYPE_FIBER) return nullptr;
  return static_cast<const Method*>(value.object());
}

void call_method_object(Method* method, Interpreter* interpreter) {
  // On a wrong count the error is already raised and the function is not entered.
  if (!count_check(method, interpreter)) return;
  interpreter->enter_function(ScriptValue::from_object(method), false);
}

void call_fun_object(Fun* fun, Interpreter* interpreter) {
  if (!count_check(fun, interpreter)) return;
  // The self goes into the already pushed frame before entering, so the body runs with the Fun's
  // own self.
  interpreter->frame->self = fun->self;
  interpreter->enter_function(ScriptValue::from_object(fun), false);
}

void call_lambda_object(Lambda* lambda, Interpreter* interpreter) {
  // No count check: the lambda fits its arguments to its variables when entered.
  interpreter->frame->self = lambda->self;
  interpreter->enter_function(ScriptValue::from_object(lambda), true);
}
