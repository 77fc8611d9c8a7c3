// Binding a native method whose parameters must be of given script classes
// (String, Map, CActor...) rather than the classes their C++ types imply:
// the runtime checks each argument against the list before the method
// runs, so the method itself never sees a value of the wrong class.
#pragma once
#include <initializer_list>

#include "runtime/bind/bind.h"

namespace pitvane::engine {

template <auto F, HostClassRecord*... Classes>
struct TypedMethod {
  using Base = binding::Function<F>;
  static_assert(sizeof...(Classes) == Base::arity, "one class per parameter");
  static constexpr HostClassRecord* const classes[] = {&class_record_Any, Classes..., nullptr};
  static constexpr NativeMethodDescriptor descriptor{Base::thunk, classes, 1, uint8_t(Base::arity), 0, 0};
};

template <auto F, HostClassRecord*... Classes>
void bindTyped(Class* klass, const char* name, std::initializer_list<binding::Default> defaults = {}) {
  bind_method(klass, ScriptIdentifier(name), &TypedMethod<F, Classes...>::descriptor);
  binding::apply_defaults(klass, defaults);
}

}  // namespace pitvane::engine
