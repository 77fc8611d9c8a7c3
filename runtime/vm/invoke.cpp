// Calling any value: the dispatch by type, the "op_call" fallback, member
// sends, and the machine-side call paths.
#include "runtime/vm/arguments.h"
#include "runtime/object/class.h"
#include "runtime/code/code.h"
#include "runtime/vm/error_builders.h"
#include "runtime/vm/function.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/vm/native.h"
#include "runtime/library/object_name.h"
#include "runtime/text/string_value.h"

namespace {
const ClassRecord* accessor_record(const ScriptValue& v) { return v.as_pointer<const ClassRecord>(); }
uint32_t accessor_index(const ScriptValue& v) { return v.tag >> 8; }

ScriptObject* as_instance(const ScriptValue& v) {
  return v.type() == TYPE_OBJECT ? static_cast<ScriptObject*>(v.object()) : nullptr;
}

void call_getter(const ScriptValue& accessor, Interpreter* in) {
  ScriptObject* self = as_instance(in->frame->self);
  ScriptValue v = self ? *self->field(accessor_index(accessor), accessor_record(accessor)) : undefined_value;
  in->set_return_value(v);
  if (v.is_undefined()) return;
}

void call_setter(const ScriptValue& accessor, Interpreter* in) {
  if (ScriptObject* self = as_instance(in->frame->self))
    self->set_field(accessor_index(accessor), accessor_record(accessor), in->argument(0));
  in->return_nothing();
}

// Values without a call of their own answer "op_call" of their class.
void send_op_call(const ScriptValue& value, Interpreter* in) {
  Class* klass = class_of(value);
  int32_t access;
  ScriptValue member = *cached_lookup(klass->value(), predefined_identifier(ID_OP_CALL), &access);
  if (access < 0) return;
  in->frame->self = value;
  invoke_value(member, in);
}

// Whether a call that nests on the native stack (`nests`: called from
// native code) is refused by the native-stack guard, with the error raised.
template <bool nests>
[[gnu::always_inline]] inline bool nested_too_deep(Interpreter* in) {
  if (nests && native_stack_exhausted()) [[unlikely]] {
    raise_stack_overflow(in, "stack overflow: too many nested native calls");
    return true;
  }
  return false;
}

// Whether a native call is refused, with the error raised: past the
// native-stack guard, or past a handler's room (one comparison while none
// is in force).
template <bool nests>
[[gnu::always_inline]] inline bool refused_native(Interpreter* in) {
  return nested_too_deep<nests>(in) || (in->guard.lowered() && OverflowGuard::refuse_native(*in));
}

// A call that neither entered a callee nor delivered results ends here:
// with the error it raised, or as a value that cannot be called. Out of
// line: the callers' common path keeps no room for it.
[[gnu::noinline]] void end_call_without_results(const ScriptValue& value, Interpreter* in) {
  if (!in->exception_pending()) raise_missing_member(in, value, predefined_identifier(ID_OP_CALL), undefined_value);
  in->return_nothing();
}

// The dispatch by the value's type, inlined in both ways in, so a call
// passes one function. A native is a call like any other while a handler's
// room is in force (the limit is then lower than the whole depth): a
// finally part with no room left runs no compilation, a full collection
// over the whole stack, at every level a runaway unwinds. Script functions
// are counted where they are entered, a fiber where it runs: none pays a
// second test. A refused call ends as one that entered nothing.
template <bool nests>
[[gnu::always_inline]] inline void call_by_type(const ScriptValue& value, Interpreter* in) {
  CallFrame* f = in->frame;
  switch (value.type()) {
    case TYPE_NATIVE_DESCRIPTOR:
      if (refused_native<nests>(in)) break;
      call_descriptor(value.as_pointer<const NativeMethodDescriptor>(), in);
      break;
    case TYPE_FIELD_GETTER:
      if (refused_native<nests>(in)) break;
      call_getter(value, in);
      break;
    case TYPE_FIELD_SETTER:
      if (refused_native<nests>(in)) break;
      call_setter(value, in);
      break;
    case TYPE_OBJECT:
      if (refused_native<nests>(in)) break;
      value.object()->ops->invoke(value.object(), in);
      break;
    case TYPE_NATIVE_METHOD:
      if (refused_native<nests>(in)) break;
      call_native_method(static_cast<NativeMethod*>(value.object()), in);
      break;
    case TYPE_NATIVE_FUN:
      if (refused_native<nests>(in)) break;
      call_native_fun(static_cast<NativeFun*>(value.object()), in);
      break;
    case TYPE_METHOD:
      call_method_object(static_cast<Method*>(value.object()), in);
      break;
    case TYPE_FUN:
      call_fun_object(static_cast<Fun*>(value.object()), in);
      break;
    case TYPE_LAMBDA:
      call_lambda_object(static_cast<Lambda*>(value.object()), in);
      break;
    case TYPE_FIBER:
      if (nested_too_deep<nests>(in)) break;
      call_fiber_object(static_cast<Fiber*>(value.object()), in, false);
      break;
    default:
      if (refused_native<nests>(in)) break;
      send_op_call(value, in);
      break;
  }
  if (in->frame == f && f->state == 0) [[unlikely]]
    end_call_without_results(value, in);
}
}  // namespace

// Natives that call values (an iterator stepping the iterator it wraps, the
// "op_call" of an object that is another such object) nest on the native
// stack without entering the instruction loop, whose entry asks the guard
// for script code: they ask it here. Script functions nest on the
// interpreter's stacks, or ask at the loop's entry.
void invoke_value(const ScriptValue& value, Interpreter* in) { call_by_type<true>(value, in); }

// The loop's own calls nest nothing: the natives it calls run in the
// guard's reserve, as a handler's small work at the edge of the stack does.
void invoke_value_from_loop(const ScriptValue& value, Interpreter* in) { call_by_type<false>(value, in); }

namespace ops_default {
void invoke_op_call(ObjectHeader* object, Interpreter* in) { send_op_call(ScriptValue::from_object(object), in); }
}  // namespace ops_default

// The text names the member as well as its owner ("owner::key", with
// "#secondary" for a keyed member), so the message says what was missing.
void raise_missing_member(Interpreter* in, const ScriptValue& target, const ScriptValue& primary,
                          const ScriptValue& secondary) {
  ScriptValue text = concat_values(concat_values(object_name(target), ScriptString::from_literal("::")), primary);
  if (!secondary.is_undefined())
    text = concat_values(concat_values(text, ScriptString::from_literal("#")), object_name(secondary));
  raise_error_on(in, "UnsupportedError", "XRE1015",
                 {{"object", text}, {"name", primary}, {"secondary_key", secondary}});
}

void raise_missing_member(Interpreter* in, const ScriptValue& target, const char* key) {
  raise_missing_member(in, target, ScriptIdentifier(key), undefined_value);
}
