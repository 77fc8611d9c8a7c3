// Binding native functions to script members. A typed thunk converts each
// argument by the C++ parameter type of the implementation and the result
// back; the descriptor's class list follows from the same types, so a
// binding is one line: bind<&array_push_back>(klass, "push_back").
//
//   parameter type         declared class   receives
//   const ScriptValue&     Any              the value
//   int32_t                Int              the converted Int
//   float / double         Float            the converted Float
//   bool                   Any              truthiness
//
//   result type            delivered as
//   void                   no value
//   bool / int32_t / float Bool / Int / Float
//   ScriptValue            the value (undefined: no value)
#pragma once
#include <initializer_list>
#include <type_traits>

#include "runtime/object/class.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/iteration/iteration_results.h"
#include "runtime/vm/native.h"

namespace binding {

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
constexpr HostClassRecord* record_for() {
  if constexpr (std::is_same_v<Bare<T>, int32_t>)
    return &class_record_Int;
  else if constexpr (std::is_same_v<Bare<T>, float> || std::is_same_v<Bare<T>, double>)
    return &class_record_Float;
  else
    return &class_record_Any;
}

template <class T>
Bare<T> convert(const ScriptValue& v) {
  if constexpr (std::is_same_v<Bare<T>, int32_t>)
    return v.as_int();
  else if constexpr (std::is_same_v<Bare<T>, float>)
    return v.as_float();
  else if constexpr (std::is_same_v<Bare<T>, double>)
    return double(v.as_float());
  else if constexpr (std::is_same_v<Bare<T>, bool>)
    return v.truthy();
  else
    return v;
}

inline void deliver_results(Interpreter* in, const IterationResults& r) {
  in->ensure_registers(in->register_base, r.count);
  for (int i = 0; i < r.count; ++i) in->reg(i) = r.values[i];
  in->return_from_frame(0, r.count);
}

template <class R>
void deliver(NativeCallArgs* a, R&& result) {
  using T = Bare<R>;
  if constexpr (std::is_same_v<T, bool>)
    a->result = ScriptValue::from_bool(result);
  else if constexpr (std::is_same_v<T, int32_t>)
    a->result = ScriptValue::from_int(result);
  else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
    a->result = ScriptValue::from_float(float(result));
  else if constexpr (std::is_same_v<T, IterationResults>)
    deliver_results(a->interpreter, result);
  else
    a->result = std::forward<R>(result);
}

template <auto F>
struct Function;

// R f(self, args...): self is always a value; each argument converts by type.
template <class R, class Self, class... Args, R (*F)(Self, Args...)>
struct Function<F> {
  static constexpr std::size_t arity = sizeof...(Args);

  template <std::size_t... I>
  static void call(NativeCallArgs* a, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>)
      F(a->self, convert<Args>(a->args[I])...);
    else
      deliver(a, F(a->self, convert<Args>(a->args[I])...));
  }
  static void thunk(NativeCallArgs* a) { call(a, std::index_sequence_for<Args...>{}); }

  static constexpr HostClassRecord* const classes[] = {&class_record_Any, record_for<Args>()..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{thunk, classes, 1, uint8_t(arity), 0, 0};
  // The same with the last parameter receiving the surplus as Arguments.
  static constexpr NativeMethodDescriptor varargs{thunk, classes, 1, uint8_t(arity ? arity - 1 : 0), 1, 0};
};

// A Function whose calls `Direct` may take without a frame.
template <auto F, NativeDirect Direct>
struct DirectFunction {
  using Plain = Function<F>;
  static constexpr NativeMethodDescriptor descriptor{Plain::thunk, Plain::classes, 1, uint8_t(Plain::arity), 0, 0,
                                                     Direct};
};

// void f(NativeCallArgs*): reads its own arguments and delivers its results.
template <void (*F)(NativeCallArgs*)>
struct Raw {
  static constexpr HostClassRecord* const classes[] = {&class_record_Any, nullptr};
  static constexpr NativeMethodDescriptor descriptor{F, classes, 1, 0, 0, 1};
};

struct Default {
  const char* name;
  ScriptValue value;
};

inline void apply_defaults(Class* klass, std::initializer_list<Default> defaults) {
  for (const Default& d : defaults) set_parameter_default(klass, ScriptIdentifier(d.name), d.value);
}

}  // namespace binding

// Binds `name` on the class to the typed function F, with trailing defaults
// given in parameter order.
template <auto F>
void bind(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bind_method(klass, ScriptIdentifier(name), &binding::Function<F>::descriptor);
  binding::apply_defaults(klass, defaults);
}

// The same for an F that can neither raise nor run script code, with the
// frameless way `Direct` for the calls it accepts (no defaults: a frameless
// call has exactly the parameters).
template <auto F, NativeDirect Direct>
void bind_direct(Class* klass, const char* name) {
  bind_method(klass, ScriptIdentifier(name), &binding::DirectFunction<F, Direct>::descriptor);
}

// The same, keyed by a secondary class (operators on their argument's class).
template <auto F>
void bind_keyed(Class* klass, const char* name, HostClassRecord* key) {
  bind_method(klass, ScriptIdentifier(name), &binding::Function<F>::descriptor, host_class(key)->value());
}

template <auto F>
void bind_varargs(Class* klass, const char* name) {
  bind_method(klass, ScriptIdentifier(name), &binding::Function<F>::varargs);
}

template <void (*F)(NativeCallArgs*)>
void bind_raw(Class* klass, const char* name) {
  bind_method(klass, ScriptIdentifier(name), &binding::Raw<F>::descriptor);
}

// The class's native constructor (slot 0, or 1 for the serial one).
template <auto F>
void bind_constructor(Class* klass, std::initializer_list<binding::Default> defaults = {}, int slot = 0) {
  klass->set_native_constructor(slot, new_native_method(&binding::Function<F>::descriptor, nullptr));
  ScriptValue& ctor = slot == 0 ? klass->name_info->constructor0 : klass->name_info->constructor1;
  for (const binding::Default& d : defaults) set_native_default(ctor, ScriptIdentifier(d.name), d.value);
}
