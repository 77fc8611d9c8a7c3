/*
 * Keeps one script hook per kind in a file-wide slot array, and a bit mask in the shared
 * DebugState that says which kinds fire. fire_hooks fills the interpreter's reusable HookInfo with
 * the kind, function, position, pending exception and, for kinds below 9, the captured scope;
 * dispatch_hook then calls the slot's hook on a pooled interpreter. Kinds 0 to 3 pass through a
 * stepping state machine: run_hook_step turns the hook's integer answer into step_state,
 * step_depth and the armed step bits, which later events are filtered against. Enabling and
 * disabling count nesting and park the mask in saved_mask while debugging is off.
 */
#include "runtime/vm/debug_hooks.h"

#include "runtime/core/builtin_records.h"
#include "runtime/object/class.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/memory.h"

namespace {
ScriptValue hook_slots[HOOK_KINDS];

void free_hook_info(ObjectHeader* object) {
  static_cast<HookInfo*>(object)->~HookInfo();
  runtime_free(object, sizeof(HookInfo));
}
// Drops the three values a HookInfo holds; freeing the object itself is left to free_hook_info.
void release_hook_info(ObjectHeader* object) {
  auto* h = static_cast<HookInfo*>(object);
  h->exception.reset();
  h->variables_frame.reset();
  h->fun.reset();
}
void visit_hook_info(ObjectHeader* object, int delta) {
  auto* h = static_cast<HookInfo*>(object);
  h->visit_references(delta);
  gc_visit_value(delta, h->exception);
  gc_visit_value(delta, h->variables_frame);
  gc_visit_value(delta, h->fun);
}
constexpr OpsTable make_hook_info_ops() {
  OpsTable t = make_ops_table(&class_record_HookInfo, 0, sizeof(HookInfo), true, free_hook_info);
  t.release_members = release_hook_info;
  t.visit_children = visit_hook_info;
  return t;
}

ScriptValue new_hook_info() {
  auto* h = new (runtime_alloc(sizeof(HookInfo))) HookInfo();
  h->init(&HookInfo::ops, host_class(&class_record_HookInfo));
  return ScriptValue::adopt(h);
}

// A HookInfo bound to no interpreter counts as depth 0.
int32_t call_depth_of(const HookInfo* info) { return info->interpreter ? info->interpreter->call_depth() : 0; }

void set_step_bits(bool line_and_return, bool call) {
  int32_t& mask = debug_state().hook_mask;
  // Line and return stepping are armed or cleared together; call stepping is armed or cleared
  // separately.
  const int32_t lr = (1 << HOOK_STEP_LINE) | (1 << HOOK_STEP_RETURN);
  mask = line_and_return ? (mask | lr) : (mask & ~lr);
  mask = call ? (mask | (1 << HOOK_STEP_CALL)) : (mask & ~(1 << HOOK_STEP_CALL));
}

// Calls the breakpoint-style hook with debugging forced off (so no hook
// fires inside it), then reads its answer as the next stepping state.
void run_hook_step(const ScriptValue& hook, const ScriptValue& info) {
  DebugState& d = debug_state();
  d.step_state = 0;
  int32_t old_count = debug_disable_force();
  ScriptValue r = ScriptValue::from_int(0);
  if (hook.truthy()) {
    Interpreter* in = begin_call();
    in->add_argument(info);
    invoke_value(hook, in);
    r = in->result_at(0);
  }
  // Answer 0 clears the step bits (state 0), 1 arms all three (state 2), 2 and 3 arm line and
  // return (states 3 and 4); any other answer, a non-integer included, leaves the bits as they
  // were with step_state 0.
  int32_t answer = r.is_int() ? r.int_bits() : -1;
  debug_enable_force(old_count);
  switch (answer) {
    case 0:
      d.step_state = 0;
      set_step_bits(false, false);
      break;
    case 1:
      d.step_state = 2;
      set_step_bits(true, true);
      break;
    case 2:
      d.step_state = 3;
      set_step_bits(true, false);
      break;
    case 3:
      d.step_state = 4;
      set_step_bits(true, false);
      break;
    default:
      break;
  }
  // Every answer but 4 records the current depth, which the depth tests in dispatch_hook compare
  // against.
  if (answer != 4) d.step_depth = call_depth_of(HookInfo::of(info));
}

void dispatch_hook(int32_t kind, const ScriptValue& info) {
  // Kinds 9 and up bypass stepping: their own slot's hook is called and its results are dropped.
  if (kind >= 9) {
    if (hook_slots[kind].truthy()) {
      Interpreter* in = begin_call();
      in->add_argument(info);
      invoke_value(hook_slots[kind], in);
      in->take_results();
    }
    return;
  }
  DebugState& d = debug_state();
  // Kinds 0 to 3 all share the breakpoint slot's hook.
  const ScriptValue& hook = hook_slots[kind < 4 ? 0 : kind];
  int32_t depth = call_depth_of(HookInfo::of(info));
  // Example with step_depth 3: in state 4 a line event at depth 2 runs the hook and one at depth 3
  // does not; in state 5 a return at depth 3 is skipped, while a line at depth 3 runs it. States 0
  // and 1 run it for every event.
  switch (d.step_state) {
    case 2:
      if (kind <= 2)
        run_hook_step(hook, info);
      else if (kind == HOOK_STEP_CALL) {
        // The first call event in state 2 switches to state 5 and clears the call bit, so
        // fire_hooks stops passing later call events on.
        d.step_state = 5;
        set_step_bits(true, false);
      }
      break;
    case 3:
      run_hook_step(hook, info);
      break;
    case 4:
      if (kind == 0 || depth < d.step_depth) run_hook_step(hook, info);
      break;
    case 5:
      if (kind == HOOK_STEP_RETURN && depth == d.step_depth) break;
      if (kind == 0 || d.step_depth >= depth) run_hook_step(hook, info);
      break;
    default:
      run_hook_step(hook, info);
      break;
  }
}
}  // namespace

const OpsTable HookInfo::ops = make_hook_info_ops();

HookInfo* HookInfo::of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || value.object()->ops != &ops) return nullptr;
  return static_cast<HookInfo*>(value.object());
}

ScriptValue& debug_hook_slot(int32_t kind) { return hook_slots[kind]; }

ScriptValue copy_hook_info(const HookInfo* from) {
  ScriptValue made = new_hook_info();
  if (from) {
    HookInfo* c = HookInfo::of(made);
    c->kind = from->kind;
    c->exception = from->exception;
    c->variables_frame = from->variables_frame;
    c->fun = from->fun;
    c->pc = from->pc;
    c->interpreter = from->interpreter;
  }
  return made;
}

void set_debug_hook(int32_t kind, const ScriptValue& hook) {
  hook_slots[kind] = hook;
  int32_t& mask = debug_state().hook_mask;
  mask = hook.truthy() ? (mask | (1 << kind)) : (mask & ~(1 << kind));
}

void debug_enable() {
  DebugState& d = debug_state();
  // Only the step up from zero records the mask; nested enables just count.
  if (d.enable_count == 0) d.saved_mask = d.hook_mask;
  ++d.enable_count;
}

// Never below zero: a count that went negative would read as enabled.
void debug_disable() {
  DebugState& d = debug_state();
  if (d.enable_count <= 0) return;
  if (--d.enable_count == 0) {
    d.saved_mask = d.hook_mask;
    d.hook_mask = 0;
  }
}

void debug_enable_force(int32_t count) {
  DebugState& d = debug_state();
  // The mask comes back only when the count was at zero, as debug_disable_force leaves it; a
  // negative count is stored as 0.
  if (d.enable_count == 0) d.hook_mask = d.saved_mask;
  d.enable_count = count < 0 ? 0 : count;
}

int32_t debug_disable_force() {
  DebugState& d = debug_state();
  int32_t old = d.enable_count;
  d.enable_count = 0;
  // Example: with enable_count 2 this returns 2, and debug_enable_force(2) later restores both the
  // mask and the count.
  d.saved_mask = d.hook_mask;
  d.hook_mask = 0;
  return old;
}

void release_debug_hooks() {
  for (ScriptValue& slot : hook_slots) slot.reset();
  // The defaults put step_state back to 1, which runs the breakpoint hook on every event it
  // receives.
  debug_state() = DebugState{};
}

// A hook runs on a pooled interpreter with the machine's state described in
// the interpreter's HookInfo; an exception it raises stays there and is
// discarded with it.
void fire_hooks(Interpreter* in, const uint16_t* position, const ScriptValue& function,
                std::initializer_list<int32_t> kinds) {
  // One static flag across all interpreters: while any hook is being dispatched, further
  // fire_hooks calls return at once, so hooks do not fire inside hooks.
  static bool firing = false;
  if (firing) return;
  for (int32_t kind : kinds) {
    if (!(debug_state().hook_mask & (1 << kind))) continue;
    firing = true;
    if (in->hook_info.is_null()) in->hook_info = new_hook_info();
    HookInfo* info = HookInfo::of(in->hook_info);
    info->kind = kind;
    info->fun = function;
    info->pc = position;
    info->exception = in->pending_exception;
    info->interpreter = in;
    info->variables_frame.reset();
    // Scopes are captured only for kinds below 9, and only when the current frame has opened one
    // above its base; otherwise variables_frame stays empty.
    if (kind < 9 && in->scope_stack.size() > in->frame->scope_base) {
      in->capture_scope(0, true);
      info->variables_frame = in->scope_stack.top().frame;
    }
    ScriptValue keep = in->hook_info;
    {
      PooledInterpreterScope pooled;
      dispatch_hook(kind, keep);
    }
    firing = false;
  }
}
