// The places where library code written before the machine needs to call
// script members: text of objects, element equality, loops over arbitrary
// iterables and number conversions. All go through one member send.
#include "runtime/object/class.h"
#include "runtime/library/container_hooks.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/value_conversions.h"

namespace {
// Sends `member` to `target` with the given arguments and returns the first
// `need` results in `out` (undefined when the member is missing).
bool send_member(const ScriptValue& target, const ScriptValue& member, std::initializer_list<ScriptValue> args,
                 ScriptValue* out, int32_t need) {
  Class* klass = class_of(target);
  int32_t access;
  ScriptValue callee = klass ? *cached_lookup(klass->value(), member, &access) : ScriptValue();
  if (!klass || access < 0) return false;
  Interpreter* in = begin_call_n(need);
  in->frame->self = target;
  for (const ScriptValue& a : args) in->add_argument(a);
  invoke_value(callee, in);
  in->take_results();
  for (int32_t i = 0; i < need; ++i) out[i] = in->reg(in->result_register + i);
  return true;
}

ScriptValue send_to_s(const ScriptValue& value) {
  ScriptValue r;
  if (!send_member(value, predefined_identifier(ID_TO_S), {}, &r, 1)) return ScriptValue();
  return r.is_string() ? r : ScriptValue();
}

ScriptValue send_op_eq(const ScriptValue& value, const ScriptValue& other) {
  ScriptValue r;
  if (!send_member(value, predefined_identifier(ID_OP_EQ), {other}, &r, 1))
    return ScriptValue::from_bool(ScriptValue::raw_equal(value, other));
  return r;
}

// The block protocol: block_first gives (iterator, values...), block_next on
// the iterator the next ones; a falsy iterator ends the loop, and a loop the
// sink stops early ends with block_break.
template <int N, class Sink>
void for_each(const ScriptValue& iterable, Sink&& sink) {
  ScriptValue r[N + 1];
  if (!send_member(iterable, predefined_identifier(ID_BLOCK_FIRST), {}, r, N + 1)) return;
  while (r[0].truthy() && !current_interpreter()->exception_pending()) {
    if (!sink(r)) {
      ScriptValue ignored;
      send_member(r[0], predefined_identifier(ID_BLOCK_BREAK), {}, &ignored, 1);
      return;
    }
    ScriptValue iterator = r[0];
    if (!send_member(iterator, predefined_identifier(ID_BLOCK_NEXT), {}, r, N + 1)) return;
  }
}

void for_each_1(const ScriptValue& iterable, ValueSink sink, void* context) {
  for_each<1>(iterable, [&](ScriptValue* r) { return sink(context, r[1]); });
}

void for_each_2(const ScriptValue& iterable, PairSink sink, void* context) {
  for_each<2>(iterable, [&](ScriptValue* r) { return sink(context, r[1], r[2]); });
}

ScriptValue conversion_call(const ScriptValue& target, const ScriptValue& member) {
  ScriptValue r;
  if (!send_member(target, member, {}, &r, 1)) return ScriptValue::undefined();
  return r;
}
}  // namespace

void install_machine_hooks() {
  ContainerHooks& hooks = container_hooks();
  hooks.send_to_s = send_to_s;
  hooks.send_op_eq = send_op_eq;
  hooks.for_each_1 = for_each_1;
  hooks.for_each_2 = for_each_2;
  set_conversion_member_call(conversion_call);
}

// A member call from native code: the first result, or undefined.
ScriptValue send_value(const ScriptValue& target, const ScriptValue& member, std::initializer_list<ScriptValue> args) {
  ScriptValue r = ScriptValue::undefined();
  send_member(target, member, args, &r, 1);
  return r;
}
