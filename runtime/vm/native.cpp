// Calling native functions: the count check, named arguments and defaults,
// the parameter type check with Int and Float conversion, then the thunk.
#include "runtime/vm/native.h"

#include <cstring>
#include <vector>

#include "runtime/vm/arguments.h"
#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/vm/error_builders.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"
#include "runtime/core/value_conversions.h"
#include "runtime/text/string_value.h"

// Class records for the two native callable kinds; native_ops builds the op tables of NativeMethod
// and NativeFun against them.
HostClassRecord class_record_NativeMethod;
HostClassRecord class_record_NativeFun;

namespace {
// Record for the file-local double-dispatch member class, whose op table is made with type 0.
HostClassRecord class_record_DoubleDispatch;

// The classes a script class implements by answering their protocol:
// members declared to take one send it messages. Every other native class
// is read as its native object, which a plain script instance deriving from
// it does not hold.
bool takes_script_instances(HostClassRecord* record) {
  return record == &class_record_Iterable || record == &class_record_Iterator;
}

// Each parameter owns a (name, default) pair of values; for example, 3 parameters take 6
// ScriptValues after the bound data.
std::size_t parameter_bytes(uint8_t params) { return std::size_t(params) * 2 * sizeof(ScriptValue); }

template <class T>
void free_native(ObjectHeader* object) {
  static_cast<T*>(object)->~T();
  runtime_free(object, sizeof(T));
}

// Drops a NativeFun's bound self, destroys each of the 2 * param_count pair values in place, and
// frees the block using data_bytes(), so descriptor and data_size must still be intact here.
// Nulling data makes a later visit or release skip the block.
void release_native(ObjectHeader* object) {
  auto* m = static_cast<NativeMethod*>(object);
  if (object->type() == TYPE_NATIVE_FUN) static_cast<NativeFun*>(m)->self.reset();
  if (m->data) {
    ScriptValue* p = m->parameters();
    for (int32_t i = 0; i < 2 * m->descriptor->param_count; ++i) p[i].~ScriptValue();
    runtime_free(m->data, m->data_bytes());
    m->data = nullptr;
  }
}

// Walks the same values release_native drops: the bound self of a NativeFun, then every name and
// default, each reported with delta.
void visit_native(ObjectHeader* object, int delta) {
  auto* m = static_cast<NativeMethod*>(object);
  if (object->type() == TYPE_NATIVE_FUN) gc_visit_value(delta, static_cast<NativeFun*>(m)->self);
  if (m->data) {
    ScriptValue* p = m->parameters();
    for (int32_t i = 0; i < 2 * m->descriptor->param_count; ++i) gc_visit_value(delta, p[i]);
  }
}

// Op table of a native callable: generic layout and free hook plus this file's release and visit
// hooks.
template <class T>
constexpr OpsTable native_ops(const HostClassRecord* record, uint32_t type) {
  OpsTable t = make_ops_table(record, type, sizeof(T), true, free_native<T>);
  t.release_members = release_native;
  t.visit_children = visit_native;
  return t;
}
const OpsTable native_method_ops = native_ops<NativeMethod>(&class_record_NativeMethod, TYPE_NATIVE_METHOD);
const OpsTable native_fun_ops = native_ops<NativeFun>(&class_record_NativeFun, TYPE_NATIVE_FUN);

void free_double_dispatch(ObjectHeader* object) {
  static_cast<DoubleDispatchMethod*>(object)->~DoubleDispatchMethod();
  runtime_free(object, sizeof(DoubleDispatchMethod));
}
void release_double_dispatch(ObjectHeader* object) { static_cast<DoubleDispatchMethod*>(object)->name.reset(); }
void visit_double_dispatch(ObjectHeader* object, int delta) {
  auto* m = static_cast<DoubleDispatchMethod*>(object);
  m->visit_references(delta);
  gc_visit_value(delta, m->name);
}
// Invoke hook: calling a double-dispatch object goes through call_double_dispatch.
void invoke_double_dispatch(ObjectHeader* object, Interpreter* in) {
  call_double_dispatch(static_cast<DoubleDispatchMethod*>(object), in);
}
constexpr OpsTable make_double_dispatch_ops() {
  OpsTable t =
      make_ops_table(&class_record_DoubleDispatch, 0, sizeof(DoubleDispatchMethod), true, free_double_dispatch);
  t.release_members = release_double_dispatch;
  t.visit_children = visit_double_dispatch;
  t.invoke = invoke_double_dispatch;
  return t;
}
const OpsTable double_dispatch_ops = make_double_dispatch_ops();

// A data_size of 1 means no bound data and is stored as 0. Raw members take any count (min 0), and
// varargs members have no upper bound; 255 is the sentinel call_native reads as unbounded. The
// block is allocated even with no bound data, because the parameter pairs live in it at
// parameter_offset(). Each pair starts as (null name, undefined default).
template <class T>
T* make_native(const OpsTable* ops, const NativeMethodDescriptor* d, const void* data) {
  auto* m = new (runtime_alloc(sizeof(T))) T();
  m->init_typed(ops);
  m->descriptor = d;
  m->data_size = d->data_size > 1 ? d->data_size : 0;
  m->min_args = d->raw_arguments ? 0 : d->param_count;
  m->max_args = (d->raw_arguments || d->varargs) ? 255 : d->param_count;
  // Example: 20 bytes of bound data and 2 parameters give an offset of 32 (rounded up to 16), then
  // 4 ScriptValues.
  m->data = static_cast<unsigned char*>(runtime_alloc(m->data_bytes()));
  std::memset(m->data, 0, m->data_bytes());
  if (data && m->data_size) std::memcpy(m->data, data, m->data_size);
  ScriptValue* p = m->parameters();
  for (int32_t i = 0; i < d->param_count; ++i) {
    new (&p[2 * i]) ScriptValue();
    new (&p[2 * i + 1]) ScriptValue(undefined_value);
  }
  return m;
}

// Callee name used in every argument error raised below.
ScriptValue native_name() { return ScriptString::from_literal("NativeFunction"); }

// The shared body of the three native call entries.
void call_native(const NativeMethodDescriptor* d, NativeMethod* m, Interpreter* in) {
  CallFrame* f = in->frame;
  int32_t ordered = f->ordered;
  int32_t params = d->param_count;
  if (!d->raw_arguments) {
    bool ok;
    int32_t min, max;
    if (m) {
      min = m->min_args;
      max = m->max_args;
      // min_args falls as defaults are added. For example, varargs with 2 parameters and one
      // default gives min 1 and max 255, so 0 ordered arguments fail.
      ok = ordered == min || (min <= ordered && ordered <= max);
      // -1 tells the error builder there is no upper bound.
      if (max == 255) max = -1;
    } else {
      min = params;
      max = d->varargs ? -1 : params;
      ok = ordered == params || (d->varargs && ordered >= params);
    }
    if (!ok) {
      raise_argument_count_error(native_name(), ordered, min, max, in);
      return;
    }
  }

  NativeCallArgs a;
  // The thunk sees bound data only when some was copied in.
  a.data = m && m->data_size ? m->data : nullptr;
  a.interpreter = in;
  a.self = f->self;
  // A raw member reads its own arguments (the first is handed over as well).
  a.args.make(d->raw_arguments ? 1 : params + (d->varargs ? 1 : 0));
  if (d->raw_arguments) {
    // Only the bare-descriptor call copies register 0 into the one slot made.
    if (!m) a.args[0] = in->reg(0);
  } else {
    if (d->varargs) {
      // Parameter names are handed to arguments_except along with the parameter count when
      // building the rest value.
      std::vector<ScriptValue> names;
      if (m)
        for (int32_t i = 0; i < params; ++i) names.push_back(m->parameters()[2 * i]);
      ScriptValue rest = arguments_except(in, params, names.data(), int32_t(names.size()));
      // Each parameter past the ordered ones is filled by named_argument from its name and
      // default.
      if (m && ordered < params) {
        // Parameters missing from the ordered arguments come by name
        // or from their defaults.
        for (int32_t p = ordered; p < params; ++p) {
          const ScriptValue* entry = m->parameters() + 2 * p;
          in->reg(p) = in->named_argument(entry[0], entry[1]);
        }
      }
      // Register params must exist before the rest value is stored there. It also fills the extra
      // args slot made for varargs.
      in->ensure_registers(in->register_base, params + 1);
      in->reg(params) = rest;
      a.args[params] = rest;
    } else if (m && params != ordered) {
      // Named arguments and defaults, as for script functions.
      std::vector<ScriptValue> bound;
      std::vector<bool> used(size_t(f->named), false);
      for (int32_t p = ordered; p < params; ++p) {
        const ScriptValue* entry = m->parameters() + 2 * p;
        ScriptValue value = entry[1];
        for (int32_t i = 0; i < f->named; ++i) {
          if (!used[size_t(i)] && ScriptValue::raw_equal(in->reg(ordered + 2 * i), entry[0])) {
            value = in->reg(ordered + 2 * i + 1);
            used[size_t(i)] = true;
            break;
          }
        }
        // Values are collected first because writing reg(ordered + k) overwrites the pairs still
        // being searched.
        bound.push_back(std::move(value));
      }
      // A pair no parameter took names nothing this callable accepts.
      for (int32_t i = 0; i < f->named; ++i) {
        if (!used[size_t(i)]) {
          raise_unknown_named_argument(native_name(), in->reg(ordered + 2 * i), in);
          return;
        }
      }
      in->ensure_registers(in->register_base, params + 2 * f->named);
      // Moves the bound values into positions ordered through params - 1.
      for (size_t k = 0; k < bound.size(); ++k) in->reg(ordered + int32_t(k)).take(bound[k]);
    }
    for (int32_t i = 0; i < params; ++i) a.args[i] = in->reg(i);
  }

  // Type check: `self` and each parameter against its declared class.
  // Raw members read their own arguments, but `this` is always checked: a
  // script must not hand a native member a foreign object.
  int32_t checked = d->raw_arguments ? 1 : params + 1;
  // classes[0] is self's class and classes[i] parameter i - 1's; a null array skips every check.
  for (int32_t i = 0; i < checked && d->classes; ++i) {
    HostClassRecord* record = d->classes[i];
    // A null entry or Any accepts any value.
    if (!record || record == &class_record_Any) continue;
    ScriptValue& v = i == 0 ? a.self : a.args[i - 1];
    Class* expected = host_class(record);
    // A plain script instance passes only for protocol classes; any other native class needs a
    // real native object.
    if (!is_instance_of(v, expected) || (is_plain_script_instance(v) && !takes_script_instances(record))) {
      raise_argument_type_error(native_name(), i, expected->value(), class_of(v)->value(), in);
      return;
    }
    // Conversion follows the check: an Int parameter given a float is converted by float_to_int,
    // and a Float parameter given an int is widened. Only a's copy changes, not the registers.
    if (record == &class_record_Int && !v.is_int())
      v = ScriptValue::from_int(float_to_int(v.as_float()));
    else if (record == &class_record_Float && v.is_int())
      v = ScriptValue::from_float(float(v.int_bits()));
  }

  ++in->native_nesting;
  d->thunk(&a);
  --in->native_nesting;
  // The result is set only if the thunk left this frame current and in state 0; with an exception
  // pending, nothing is returned.
  if (in->frame == f && f->state == 0) {
    if (in->exception_pending()) return;
    in->set_return_value(a.result);
  }
}
}  // namespace

// Bound data rounded up to 16 bytes, then two ScriptValues per parameter.
std::size_t NativeMethod::data_bytes() const { return parameter_offset() + parameter_bytes(descriptor->param_count); }

ScriptValue new_native_method(const NativeMethodDescriptor* d, const void* data) {
  // adopt takes over the reference of the freshly made object.
  return ScriptValue::adopt(make_native<NativeMethod>(&native_method_ops, d, data));
}

ScriptValue new_native_fun(const NativeMethodDescriptor* d, const void* data, const ScriptValue& self) {
  NativeFun* m = make_native<NativeFun>(&native_fun_ops, d, data);
  m->self = self;
  return ScriptValue::adopt(m);
}

ScriptValue new_double_dispatch(const ScriptValue& name) {
  auto* m = new (runtime_alloc(sizeof(DoubleDispatchMethod))) DoubleDispatchMethod();
  m->init(&double_dispatch_ops, host_class(&class_record_DoubleDispatch));
  m->name = name;
  return ScriptValue::adopt(m);
}

void call_descriptor(const NativeMethodDescriptor* d, Interpreter* in) { call_native(d, nullptr, in); }
void call_native_method(NativeMethod* m, Interpreter* in) { call_native(m->descriptor, m, in); }
void call_native_fun(NativeFun* m, Interpreter* in) {
  // The bound self replaces the frame's self before the call, so the self type check and the thunk
  // both see it.
  in->frame->self = m->self;
  call_native(m->descriptor, m, in);
}

// Calls the member `name` of `this`, chosen by the class of the first ordered
// argument, with the same arguments and results.
void call_double_dispatch(DoubleDispatchMethod* m, Interpreter* in) {
  CallFrame* f = in->frame;
  // With no ordered argument there is no class to dispatch on, so the call returns nothing.
  if (f->ordered == 0) {
    in->return_nothing();
    return;
  }
  ScriptValue self = f->self;
  // The lookup key is self's class, the member name, and the first argument's class as secondary;
  // a negative access means no such member exists.
  ScriptValue secondary = class_of(in->reg(0))->value();
  int32_t access;
  ScriptValue member = *cached_lookup2(class_of(self)->value(), m->name, secondary, &access);
  if (access < 0) {
    raise_missing_member(in, self, m->name, secondary);
    return;
  }
  invoke_value(member, in);
}

void bind_method(Class* klass, const ScriptValue& name, const NativeMethodDescriptor* d, const ScriptValue& secondary) {
  // Binds the bare descriptor value, with no defaults or bound data, at accessibility 0.
  klass->define_member_checked(name, descriptor_value(d), secondary, 0);
}

// Each default extends the callable by one trailing named parameter; a bare
// descriptor becomes a NativeMethod to carry it.
void set_native_default(ScriptValue& slot, const ScriptValue& name, const ScriptValue& value) {
  // The bare descriptor in the slot is replaced by a NativeMethod, which can hold defaults.
  if (slot.type() == TYPE_NATIVE_DESCRIPTOR)
    slot = new_native_method(slot.as_pointer<const NativeMethodDescriptor>(), nullptr);
  if (slot.type() != TYPE_NATIVE_METHOD && slot.type() != TYPE_NATIVE_FUN) return;
  auto* m = static_cast<NativeMethod*>(slot.object());
  // Every parameter already has a default.
  if (m->min_args == 0) return;
  --m->min_args;
  ScriptValue* p = m->parameters();
  int32_t last = m->descriptor->param_count - 1;
  // Existing defaults shift down one pair, and the new one takes the last. For example, with 3
  // parameters, defaults a then b leave pair 1 = a and pair 2 = b, with min_args at 1.
  for (int32_t i = m->min_args; i < last; ++i) {
    p[2 * i] = p[2 * i + 2];
    p[2 * i + 1] = p[2 * i + 3];
  }
  p[2 * last] = identifier_from_string(name);
  p[2 * last + 1] = value;
  bump_member_generation();
}

// The target is the most recently defined member, or the native constructor
// while the class has just been given one.
void set_parameter_default(Class* klass, const ScriptValue& name, const ScriptValue& value) {
  // While the class is flagged for constructor defaults and has name_info, the default goes to
  // constructor0.
  if ((klass->flags & CLASS_CONSTRUCTOR_DEFAULTS) && klass->name_info) {
    set_native_default(klass->name_info->constructor0, name, value);
    return;
  }
  // An out-of-range last_member index is ignored.
  if (klass->last_member < 0 || klass->last_member >= klass->values.count) return;
  set_native_default(klass->values[klass->last_member], name, value);
}

void define_native_function(Class* klass, const ScriptValue& name, const ScriptValue& secondary, uint32_t accessibility,
                            const NativeMethodDescriptor* d, const void* data) {
  // Singleton classes get a NativeFun bound to the class value as self; every other class gets a
  // NativeMethod.
  ScriptValue fn =
      (klass->flags & CLASS_SINGLETON) ? new_native_fun(d, data, klass->value()) : new_native_method(d, data);
  klass->define_member_checked(name, fn, secondary, accessibility);
}

void define_double_dispatch(Class* klass, const ScriptValue& name, uint32_t accessibility) {
  // Defined with an undefined secondary; the member's own name is stored for the dispatch lookup.
  klass->define_member_checked(name, new_double_dispatch(name), undefined_value, accessibility);
}
