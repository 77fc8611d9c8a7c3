// Native functions bound to scripts: the static descriptor of each, the
// objects that carry parameter defaults or a bound `this`, and the call.
#pragma once
#include <cstdint>
#include <new>

#include "runtime/core/host_class.h"
#include "runtime/core/script_object.h"
#include "runtime/core/value.h"

class Interpreter;
struct Class;

constexpr int32_t NATIVE_MAX_PARAMS = 15;

// A native's arguments: room for the most any native takes, one slot more
// than the parameters for the Arguments of a varargs function with fifteen,
// but only the slots a call fills are made and released. Made whole, the
// sixteen values cost a call to a native of no parameters (a fiber's step)
// some seventy instructions to clear and release.
class NativeArguments {
 public:
  NativeArguments() = default;
  NativeArguments(const NativeArguments&) = delete;
  NativeArguments& operator=(const NativeArguments&) = delete;
  ~NativeArguments() {
    for (int32_t i = 0; i < made_; ++i) slots()[i].~ScriptValue();
  }
  // Slots [0, n) hold values (null until set); slots made before keep theirs.
  void make(int32_t n) {
    for (; made_ < n; ++made_) new (&slots()[made_]) ScriptValue();
  }
  ScriptValue& operator[](int32_t i) { return slots()[i]; }
  const ScriptValue& operator[](int32_t i) const { return slots()[i]; }
  const ScriptValue* data() const { return slots(); }

 private:
  ScriptValue* slots() { return std::launder(reinterpret_cast<ScriptValue*>(storage_)); }
  const ScriptValue* slots() const { return std::launder(reinterpret_cast<const ScriptValue*>(storage_)); }
  alignas(ScriptValue) unsigned char storage_[sizeof(ScriptValue) * (NATIVE_MAX_PARAMS + 1)];
  int32_t made_ = 0;
};

// What a thunk receives; `args` holds the call's parameters (and a varargs
// function's Arguments after them), made by the call.
struct NativeCallArgs {
  ScriptValue result = ScriptValue::undefined();
  void* data = nullptr;
  Interpreter* interpreter = nullptr;
  ScriptValue self;
  NativeArguments args;
};

using NativeThunk = void (*)(NativeCallArgs*);

// A member's way to run without a call frame when the machine calls it with
// exactly its parameters (any number of them for a member that reads its own
// arguments, hence `count`, the ordered arguments at `args`): it declines
// (-1, nothing changed) or does the whole call and answers how many results
// (at most 3) it wrote. It may accept only calls that cannot raise, run
// script code or look at the frames; the thunk takes every call it declines.
using NativeDirect = int (*)(const ScriptValue& self, const ScriptValue* args, int count, ScriptValue* results);
// A member of no parameters read as a property (`a.size`), under the same
// rule as NativeDirect: it declines (false, nothing changed) or writes its
// one result into `out`. `out` may be the register holding self, so the
// result is made whole before it is written. The machine reads it in place,
// as it reads an instance variable.
using NativeGetter = bool (*)(const ScriptValue& self, ScriptValue& out);

struct NativeMethodDescriptor {
  NativeThunk thunk;
  HostClassRecord* const* classes;  // self, then one per parameter
  uint8_t data_size;                // bytes of bound data; 1 means none
  uint8_t param_count;
  uint8_t varargs;
  uint8_t raw_arguments;
  NativeDirect direct = nullptr;
  NativeGetter get = nullptr;
};

// A descriptor made callable with defaults and bound data.
struct NativeMethod : ObjectHeader {
  const NativeMethodDescriptor* descriptor = nullptr;
  unsigned char* data = nullptr;  // bound data, then (name, default) per parameter
  uint8_t min_args = 0;
  uint8_t max_args = 0;
  uint8_t data_size = 0;

  ScriptValue* parameters() { return reinterpret_cast<ScriptValue*>(data + parameter_offset()); }
  std::size_t parameter_offset() const { return (std::size_t(data_size) + 15) & ~std::size_t(15); }
  std::size_t data_bytes() const;
};

struct NativeFun : NativeMethod {
  ScriptValue self;
};

struct DoubleDispatchMethod : ScriptObject {
  ScriptValue name;
};

extern HostClassRecord class_record_NativeMethod;
extern HostClassRecord class_record_NativeFun;
extern HostClassRecord class_record_Int;
extern HostClassRecord class_record_Float;

inline ScriptValue descriptor_value(const NativeMethodDescriptor* d) {
  return ScriptValue::make_bits(TYPE_NATIVE_DESCRIPTOR, reinterpret_cast<uintptr_t>(d));
}

ScriptValue new_native_method(const NativeMethodDescriptor* d, const void* data);
ScriptValue new_native_fun(const NativeMethodDescriptor* d, const void* data, const ScriptValue& self);
ScriptValue new_double_dispatch(const ScriptValue& name);

// The call entries (the frame is already pushed).
void call_descriptor(const NativeMethodDescriptor* d, Interpreter* interpreter);
void call_native_method(NativeMethod* m, Interpreter* interpreter);
void call_native_fun(NativeFun* m, Interpreter* interpreter);
void call_double_dispatch(DoubleDispatchMethod* m, Interpreter* interpreter);

// The binding API of native classes.
void bind_method(Class* klass, const ScriptValue& name, const NativeMethodDescriptor* d,
                 const ScriptValue& secondary = ScriptValue::undefined());
void set_parameter_default(Class* klass, const ScriptValue& name, const ScriptValue& value);
void set_native_default(ScriptValue& callable, const ScriptValue& name, const ScriptValue& value);
void define_native_function(Class* klass, const ScriptValue& name, const ScriptValue& secondary, uint32_t accessibility,
                            const NativeMethodDescriptor* d, const void* data);
void define_double_dispatch(Class* klass, const ScriptValue& name, uint32_t accessibility);
