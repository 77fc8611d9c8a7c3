// The instruction loop's general way into a call (call_general.h): member
// lookup, access checks and the frame pushed for any kind of callee.
#include "runtime/vm/call_general.h"

#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/object/send_lookup.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/arguments.h"
#include "runtime/vm/call_direct.h"
#include "runtime/vm/error_builders.h"

namespace vm {

// A spread call's trailing Arguments sits right after the named pairs. It is taken out and its
// register cleared before spread_arguments_into writes that area and raises request.ordered and
// request.named.
const uint16_t* call_value_ext(Interpreter* in, CallRequest& request) {
  if (request.flags & CALL_SPREAD) {
    int32_t at = request.argument_base + request.ordered + 2 * request.named;
    ScriptValue trailing = in->reg(at);
    in->reg(at).reset();
    spread_arguments_into(in, request.argument_base, request.ordered, request.named, trailing);
  }
  return call_value(in, request);
}

const uint16_t* missing_member(Interpreter* in, CallRequest& request) {
  // A missing member then yields need undefined results and execution continues at the next
  // instruction, with no error raised.
  if (request.flags & CALL_MISSING_IS_UNDEFINED) {
    for (int32_t i = 0; i < request.need; ++i) in->reg(request.result_register + i) = undefined_value;
    return request.next_pc;
  }
  raise_missing_member(in, request.target, request.primary, request.secondary);
  return in->throw_pending(request.pc);
}

bool restricted_member_accessible(Interpreter* in, CallRequest& request, int32_t access) {
  // Access 2 admits only a caller whose self has exactly the searched class; any other restricted
  // level admits any instance of it. The caller is judged by the running frame's self.
  Class* searched = Class::of(request.target_class);
  Class* caller = class_of(in->frame->self);
  bool ok = access == 2 ? caller == searched : is_instance_of(in->frame->self, searched);
  if (!ok) raise_accessibility_error(request.target_class, request.primary, request.secondary, uint32_t(access), in);
  return ok;
}

namespace {
// One body for both ways in, inlined into each: the general handlers' calls
// stay a single frame deep.
[[gnu::always_inline]] inline const uint16_t* call_looked_up(Interpreter* in, CallRequest& request,
                                                             const ScriptValue* found, int32_t access,
                                                             bool with_secondary) {
  // A negative access means the lookup found nothing.
  if (access < 0) return missing_member(in, request);
  request.callee = *found;
  if (!accessible(in, request, access)) return in->throw_pending(request.pc);
  request.self = request.target;
  if (with_secondary) return call_value_ext(in, request);
  // Only calls without named arguments try a frameless native, which takes ordered arguments only.
  // A call with a secondary name goes through call_value_ext instead, which also handles a spread.
  if (request.named == 0) {
    FastCall call{request.pc,   request.next_pc,       request.result_register,
                  request.need, request.argument_base, request.ordered};
    if (const uint16_t* next = call_frameless(in, request.callee, request.self, call)) return next;
  }
  return call_value(in, request);
}
}  // namespace

const uint16_t* call_method(Interpreter* in, CallRequest& request, bool with_secondary) {
  int32_t access;
  // find_sent_member reports the member's access level through `access` alongside the member
  // itself.
  const ScriptValue* found = find_sent_member(request, with_secondary, &access);
  return call_looked_up(in, request, found, access, with_secondary);
}

const uint16_t* call_sent_member(Interpreter* in, CallRequest& request, const ScriptValue* found, int32_t access,
                                 bool with_secondary) {
  return call_looked_up(in, request, found, access, with_secondary);
}

const uint16_t* call_string_frameless(Interpreter* in, const ScriptValue& callee, const FastCall& call) {
  int32_t access;
  const ScriptValue* member = cached_lookup(class_of(callee)->value(), predefined_identifier(ID_OP_CALL), &access);
  // Without an op_call member, the answer is null and nothing has changed.
  if (access < 0) return nullptr;
  ScriptValue op_call = *member;  // `member` lies in the lookup cache
  return call_frameless(in, op_call, callee, call);
}

const uint16_t* call_found_member(Interpreter* in, const ScriptValue& found, const ScriptValue& target,
                                  const FastCall& call) {
  ScriptValue member = found;  // `found` lies in the lookup cache
  // A native first tries the frameless path. call_direct answers null when it cannot take the call
  // (varargs, arity mismatch, pending exception or a negative count), and a full CallRequest is
  // built instead.
  if (member.type() == TYPE_NATIVE_DESCRIPTOR)
    if (const uint16_t* next = call_direct(in, member.as_pointer<const NativeMethodDescriptor>(), target, call))
      return next;
  CallRequest r;
  fill_call(r, call);
  r.callee = member;
  r.self = target;
  return call_value(in, r);
}

const uint16_t* call_operator(Interpreter* in, uint32_t member, CallRequest& request) {
  // An operator is a method call on the target, named by a predefined identifier. Self is the
  // running frame's self, so access checks judge the code that uses the operator.
  request.primary = predefined_identifier(member);
  request.secondary = undefined_value;
  request.self = in->frame->self;
  request.target_class = class_of(request.target)->value();
  return call_method(in, request, false);
}

}  // namespace vm
