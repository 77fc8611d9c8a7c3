// What every game class's binding file includes, and the rules they follow.
// Receiver: a method of a singleton works on `instance()`, never on the
// value it was called on; a method of a class with many objects (CActor,
// HitResult) takes its object from the value, and a value of another class
// (`Class.method.call(x)`) finds none. Arguments: a parameter's C++ type
// converts it (`int32_t`, `double`, `bool`, `const ScriptValue&`); a
// parameter that must be of a given script class (a name is a String) is
// bound with `bindTyped`, so the runtime raises the argument error before
// the method runs, and a String argument reads through `stringArg`.
#pragma once
#include <initializer_list>
#include <string>

#include "engine/script/script_class.h"
#include "runtime/bind/bind.h"
#include "runtime/library/map.h"
#include "runtime/text/string_value.h"

namespace pitvane::engine {

// The script classes `bindTyped` checks arguments against.
inline constexpr HostClassRecord* kString = &StringBody::host_class;
inline constexpr HostClassRecord* kInt = &class_record_Int;
inline constexpr HostClassRecord* kFloat = &class_record_Float;
inline constexpr HostClassRecord* kMap = &class_record_Map;
inline constexpr HostClassRecord* kAny = &class_record_Any;

template <auto F, HostClassRecord*... Classes>
struct TypedMethod {
  using Base = binding::Function<F>;
  static_assert(sizeof...(Classes) == Base::arity, "one class per parameter");
  static constexpr HostClassRecord* const classes[] = {&class_record_Any, Classes..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{Base::thunk, classes, 1, uint8_t(Base::arity), 0, 0};
};

// Binds `F` with each parameter checked against its class by the runtime.
template <auto F, HostClassRecord*... Classes>
void bindTyped(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bind_method(klass, ScriptIdentifier(name), &TypedMethod<F, Classes...>::descriptor);
  binding::apply_defaults(klass, defaults);
}

// The characters of an argument bound as a String (`kString`).
inline std::string stringArg(const ScriptValue& value) { return std::string(string_view_of(value)); }

}  // namespace pitvane::engine
