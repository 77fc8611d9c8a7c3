// Raising and unwinding: an exception travels on the value stack to the
// `raise` at the interpreter's throw word, which unwinds to the innermost try
// record above the run's entry, or ends the run with the exception pending.
#include <vector>

#include "runtime/code/code.h"
#include "runtime/vm/debug_hooks.h"
#include "runtime/vm/exception_object.h"
#include "runtime/vm/function.h"
#include "runtime/object/frame.h"
#include "runtime/text/identifiers.h"
#include "runtime/text/text_object.h"
#include "runtime/vm/error.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"
#include "runtime/text/string_value.h"

const uint16_t* Interpreter::raise_value(const uint16_t* position, const ScriptValue& value) {
  value_stack.push() = value;
  pending_exception.reset();
  throw_pc = position + 1;
  return &throw_word;
}

const uint16_t* Interpreter::throw_pending(const uint16_t* position) {
  ScriptValue e = pending_exception;
  return raise_value(position, e);
}

// One line for the current frame when it runs a function whose code holds
// the position.
ScriptValue Interpreter::add_backtrace(const uint16_t* position, const ScriptValue& exception) {
  if (!exception.truthy() || halting) return exception;
  ScriptValue e = as_exception(exception);
  const Method* m = as_script_function(frame->fun);
  if (!m || !frame->code || !frame->code->contains(position)) return e;
  append_backtrace(e, frame->code->source_name, frame->code->line_at(position), m->name());
  return e;
}

namespace {
void leave_scopes_to(Interpreter* in, int32_t depth) {
  while (in->scope_stack.size() > depth) in->leave_scope();
}
}  // namespace

const uint16_t* Interpreter::unwind_to_handler(const uint16_t*, const TryRecord& snapshot) {
  ScriptValue e = std::move(pending_exception);
  int32_t thrown_at = frames.size();
  // A halting unwind (no exception) runs finally code only. A handler
  // whose finally part is its end has none (a catch expression): going
  // there would run ordinary code while halting.
  while (!e.truthy() && try_stack.size() > 0 && try_stack.top().frame_depth >= snapshot.frame_depth &&
         try_stack.top().handler->catch_position &&
         try_stack.top().handler->finally_position == try_stack.top().handler->end_position)
    try_stack.pop();
  TryRecord target = snapshot;
  bool handled = false;
  if (try_stack.size() > 0 && try_stack.top().frame_depth >= snapshot.frame_depth) {
    target = try_stack.top();
    handled = true;
  }
  while (frames.size() > target.frame_depth) {
    leave_scopes_to(this, frame->scope_base);
    // As a return does: the caller's base, and where the call's results go.
    register_base = frame->caller_base;
    result_register = frame->result_register;
    bool called_from_native = frame->return_pc == &end_word;
    if (hook_mask && *hook_mask && frame->fun.truthy()) fire_hooks(this, frame->pc, frame->fun, {HOOK_RETURN});
    pop_call_frame();
    e = add_backtrace(frame->pc, e);
    // A native caller waits below: the exception goes back to it.
    if (called_from_native) {
      pending_exception = e;
      OverflowGuard::leave_run(*this, true);
      return nullptr;
    }
  }
  if (!handled) {
    pending_exception = e;
    OverflowGuard::leave_run(*this, false);
    leave_scopes_to(this, frame->scope_base);
    register_base = frame->caller_base;
    result_register = frame->result_register;
    // Never pop the root frame: a run that began there has nowhere to go.
    if (frames.size() > 1) pop_call_frame();
    return nullptr;
  }
  leave_scopes_to(this, target.scope_depth);
  while (scope_stack.size() < target.scope_depth) {
    scope_stack.push().open_plain(&Frame::empty_scope, register_base, 0);
  }
  while (value_stack.size() > target.value_depth) {
    value_stack.top().reset();
    value_stack.pop();
  }
  register_base = target.base_index;
  const HandlerRecord* h = target.handler;
  try_stack.pop();
  const uint16_t* start = frame->code->code.as<uint16_t>();
  if (h->catch_position && e.truthy()) {
    OverflowGuard::enter_catch(*this, e, thrown_at - frames.size(), h);
    value_stack.push() = ScriptValue::from_int(int32_t(h->end_position));
    value_stack.push() = e;
    return start + h->catch_position;
  }
  OverflowGuard::enter_finally(*this, e, thrown_at - frames.size(), h);
  value_stack.push() = e;
  value_stack.push() = ScriptValue::from_int(frame->code->code.count - 1);
  return start + h->finally_position;
}

// The message of a runtime error is its key's text filled from the named
// arguments; without a key, the class's own words.
void raise_error_on(Interpreter* in, const char* error_class, const char* key, std::initializer_list<ErrorArg> args) {
  if (!in || in->exception_pending()) return;
  std::vector<NamedArgument> named;
  for (const ErrorArg& a : args) named.push_back({ScriptIdentifier(a.name), a.value});
  ScriptValue message;
  if (key && *key) {
    FormatArgumentList list({}, named);
    message = render_message(ScriptIdentifier(key), list);
  } else if (args.size() > 0) {
    message = args.begin()->value;
  } else {
    message = empty_string;
  }
  in->pending_exception = make_exception(error_class, message);
  in->pending_error_class = error_class;
  in->pending_error_key = key ? key : "";
}

void raise_error(const char* error_class, const char* key, std::initializer_list<ErrorArg> args) {
  raise_error_on(current_interpreter(), error_class, key, args);
}

void raise_runtime_error_text(std::string_view message) {
  raise_error("RuntimeError", "", {{"message", ScriptString::make(message.data(), uint32_t(message.size()))}});
}
