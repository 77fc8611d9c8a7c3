// Binding library members whose receiver is a particular native object and
// whose parameters carry classes of their own (String, Stream, Array...).
//
// The machine's class check accepts any instance of the declared class, and a
// script class that derives from a native one makes plain instances, not the
// native object. So every thunk here first asks `Is` whether `self` really is
// the native object before the implementation touches it, and raises the
// argument class error for `self` when it is not.
//
//   bind_member<F, is_array, &class_record_Array, INT, ANY>(klass, "insert");
//
// declares self as an Array and the two parameters as Int and Any; F is a
// typed function of bind.h (its C++ parameter types still decide how each
// argument is handed over).
#pragma once
#include <initializer_list>
#include <utility>

#include "runtime/bind/bind.h"
#include "runtime/text/string_value.h"

namespace binding {

inline constexpr HostClassRecord* ANY = &class_record_Any;
inline constexpr HostClassRecord* INT = &class_record_Int;
inline constexpr HostClassRecord* FLOAT = &class_record_Float;
inline constexpr HostClassRecord* STRING = &StringBody::host_class;

using SelfTest = bool (*)(const ScriptValue&);

// Raises the argument class error for a receiver that is not the native
// object the member works on.
void raise_wrong_self(NativeCallArgs* a, HostClassRecord* expected);
// The same for the argument at `position` (1 for the first), for members
// that take more than their declared class and check the rest themselves.
void raise_wrong_argument(Interpreter* in, int32_t position, HostClassRecord* expected, const ScriptValue& actual);

template <auto F, SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
struct Member {
  static_assert(sizeof...(Params) == Function<F>::arity, "one class per parameter");
  static void thunk(NativeCallArgs* a) {
    if (!Is(a->self)) return raise_wrong_self(a, Self);
    Function<F>::thunk(a);
  }
  static constexpr HostClassRecord* const classes[] = {Self, Params..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{thunk, classes, 1, uint8_t(sizeof...(Params)), 0, 0};
};

// The same with a rest parameter: F's last parameter receives the surplus
// arguments as an Arguments and has no declared class.
template <auto F, SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
struct MemberVarargs {
  static_assert(sizeof...(Params) + 1 == Function<F>::arity, "one class per parameter before the rest");
  static constexpr HostClassRecord* const classes[] = {Self, Params..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{
      Member<F, Is, Self, Params..., ANY>::thunk, classes, 1, uint8_t(sizeof...(Params)), 1, 0};
};

// Iteration steps take any arguments and ignore them, and deliver several
// results; F is IterationResults f(self) or void f(self).
template <auto F, SelfTest Is, HostClassRecord* Self>
struct Step {
  static void thunk(NativeCallArgs* a) {
    if (!Is(a->self)) return raise_wrong_self(a, Self);
    if constexpr (std::is_void_v<decltype(F(a->self))>) {
      F(a->self);
    } else {
      IterationResults r = F(a->self);
      if (!a->interpreter->exception_pending()) deliver_results(a->interpreter, r);
    }
  }
  static constexpr HostClassRecord* const classes[] = {Self, nullptr};
  static constexpr NativeMethodDescriptor descriptor{thunk, classes, 1, 0, 0, 1};
};

// A Member whose calls `Direct` may take without a frame.
template <NativeDirect Direct, auto F, SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
struct DirectMember {
  using Plain = Member<F, Is, Self, Params...>;
  static constexpr NativeMethodDescriptor descriptor{Plain::thunk, Plain::classes, 1, uint8_t(sizeof...(Params)), 0, 0,
                                                     Direct};
};

// The frameless run of a Step whose F can neither raise nor run script code.
template <auto F, SelfTest Is>
int direct_step(const ScriptValue& self, const ScriptValue*, int, ScriptValue* results) {
  if (!Is(self)) return -1;
  IterationResults r = F(self);
  for (int i = 0; i < r.count; ++i) results[i].take(r.values[i]);
  return r.count;
}

template <NativeDirect Direct, auto F, SelfTest Is, HostClassRecord* Self>
struct DirectStep {
  using Plain = Step<F, Is, Self>;
  static constexpr NativeMethodDescriptor descriptor{Plain::thunk, Plain::classes, 1, 0, 0, 1, Direct};
};

// The frameless way of a member F that can neither raise nor run script
// code, for the calls whose self passes `Is` and whose arguments pass
// `ArgIs` (the tests the thunk's class checks make): F's one result.
template <auto F, SelfTest Is, SelfTest... ArgIs, std::size_t... I>
int run_direct_member(const ScriptValue& self, const ScriptValue* args, ScriptValue* results,
                      std::index_sequence<I...>) {
  if (!Is(self) || !(ArgIs(args[I]) && ...)) return -1;
  results[0] = F(self, args[I]...);
  return 1;
}
template <auto F, SelfTest Is, SelfTest... ArgIs>
int direct_member(const ScriptValue& self, const ScriptValue* args, int, ScriptValue* results) {
  return run_direct_member<F, Is, ArgIs...>(self, args, results, std::make_index_sequence<sizeof...(ArgIs)>{});
}

// The frameless way of a member of no parameters F that can neither raise
// nor run script code, read as a property.
template <auto F, SelfTest Is>
bool member_getter(const ScriptValue& self, ScriptValue& out) {
  if (!Is(self)) return false;
  out = F(self);
  return true;
}
// A getter called as a method: its one result, or declined.
template <NativeGetter Get>
int direct_from_getter(const ScriptValue& self, const ScriptValue*, int, ScriptValue* results) {
  return Get(self, results[0]) ? 1 : -1;
}

// A member of no parameters with a getter: the machine reads it in place
// as a property and calls it without a frame as a method.
template <NativeGetter Get, auto F, SelfTest Is, HostClassRecord* Self>
struct GetterMember {
  using Plain = Member<F, Is, Self>;
  static constexpr NativeMethodDescriptor descriptor{Plain::thunk, Plain::classes, 1, 0, 0, 0, direct_from_getter<Get>,
                                                     Get};
};

// A member that reads the call's arguments itself (formatting, s_new...),
// with a frameless way `Direct` when it has one.
template <void (*F)(NativeCallArgs*), SelfTest Is, HostClassRecord* Self, NativeDirect Direct = nullptr>
struct RawMember {
  static void thunk(NativeCallArgs* a) {
    if (!Is(a->self)) return raise_wrong_self(a, Self);
    F(a);
  }
  static constexpr HostClassRecord* const classes[] = {Self, nullptr};
  static constexpr NativeMethodDescriptor descriptor{thunk, classes, 1, 0, 0, 1, Direct};
};

// A constructor: F receives the class value as self and the converted
// arguments; the class itself needs no test.
template <auto F, HostClassRecord*... Params>
struct Constructor {
  static_assert(sizeof...(Params) == Function<F>::arity, "one class per parameter");
  static constexpr HostClassRecord* const classes[] = {&class_record_Any, Params..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{Function<F>::thunk, classes, 1, uint8_t(sizeof...(Params)), 0, 0};
};

inline bool any_self(const ScriptValue&) { return true; }

}  // namespace binding

// Binds `names` (aliases share one descriptor) with trailing defaults.
template <auto F, binding::SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
void bind_member(Class* klass, std::initializer_list<const char*> names,
                 std::initializer_list<binding::Default> defaults = {}) {
  for (const char* name : names) {
    bind_method(klass, ScriptIdentifier(name), &binding::Member<F, Is, Self, Params...>::descriptor);
    binding::apply_defaults(klass, defaults);
  }
}

// A member of no parameters read in place through `Get` (by default F
// itself, for an F that can neither raise nor run script code).
template <auto F, binding::SelfTest Is, HostClassRecord* Self, NativeGetter Get = binding::member_getter<F, Is>>
void bind_getter_member(Class* klass, std::initializer_list<const char*> names) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::GetterMember<Get, F, Is, Self>::descriptor);
}

// The same keyed by the class of the first argument (operators).
template <auto F, binding::SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
void bind_member_keyed(Class* klass, std::initializer_list<const char*> names, HostClassRecord* key) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::Member<F, Is, Self, Params...>::descriptor,
                host_class(key)->value());
}

template <auto F, binding::SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
void bind_member_varargs(Class* klass, const char* name) {
  bind_method(klass, ScriptIdentifier(name), &binding::MemberVarargs<F, Is, Self, Params...>::descriptor);
}

template <auto F, binding::SelfTest Is, HostClassRecord* Self>
void bind_step(Class* klass, std::initializer_list<const char*> names) {
  for (const char* name : names) bind_method(klass, ScriptIdentifier(name), &binding::Step<F, Is, Self>::descriptor);
}

// The same for steps whose F can neither raise nor run script code: the
// machine may run them without a frame, through F or a Direct of their own
// that does the same.
template <auto F, binding::SelfTest Is, HostClassRecord* Self, NativeDirect Direct = binding::direct_step<F, Is>>
void bind_frameless_step(Class* klass, std::initializer_list<const char*> names) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::DirectStep<Direct, F, Is, Self>::descriptor);
}

// A member with a frameless way for the calls `Direct` accepts.
template <NativeDirect Direct, auto F, binding::SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
void bind_direct_member(Class* klass, std::initializer_list<const char*> names) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::DirectMember<Direct, F, Is, Self, Params...>::descriptor);
}

// The same keyed by the class of the first argument (operators).
template <NativeDirect Direct, auto F, binding::SelfTest Is, HostClassRecord* Self, HostClassRecord*... Params>
void bind_direct_member_keyed(Class* klass, std::initializer_list<const char*> names, HostClassRecord* key) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::DirectMember<Direct, F, Is, Self, Params...>::descriptor,
                host_class(key)->value());
}

template <void (*F)(NativeCallArgs*), binding::SelfTest Is, HostClassRecord* Self, NativeDirect Direct = nullptr>
void bind_raw_member(Class* klass, std::initializer_list<const char*> names) {
  for (const char* name : names)
    bind_method(klass, ScriptIdentifier(name), &binding::RawMember<F, Is, Self, Direct>::descriptor);
}

// Slot 0 constructor with defaults for its trailing parameters, in order.
template <auto F, HostClassRecord*... Params>
void bind_member_constructor(Class* klass, std::initializer_list<binding::Default> defaults = {}, int slot = 0) {
  klass->set_native_constructor(slot, new_native_method(&binding::Constructor<F, Params...>::descriptor, nullptr));
  ScriptValue& ctor = slot == 0 ? klass->name_info->constructor0 : klass->name_info->constructor1;
  for (const binding::Default& d : defaults) set_native_default(ctor, ScriptIdentifier(d.name), d.value);
}
