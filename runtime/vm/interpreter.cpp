// The Interpreter object: construction, reset, its collector slots, the
// current-interpreter slot and the pool.
#include "runtime/vm/interpreter.h"

#include <vector>

#include "runtime/object/class.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/grow_stack.h"
#include "runtime/object/frame.h"
#include "runtime/code/opcodes.h"

namespace {
void free_interpreter(ObjectHeader* object) {
  static_cast<Interpreter*>(object)->~Interpreter();
  runtime_free(object, sizeof(Interpreter));
}

// Most registers left by a finished run already hold nothing (null), so
// they are looked at four at a time and only a group holding something is
// cleared value by value.
void release_registers(ValueArray& registers) {
  ScriptValue* r = registers.data;
  int32_t n = registers.count;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    if ((r[i].tag | r[i + 1].tag | r[i + 2].tag | r[i + 3].tag) == TYPE_NULL) continue;
    for (int32_t j = i; j < i + 4; ++j) r[j].reset();
  }
  for (; i < n; ++i) r[i].reset();
}

// Leaves every scope and drops every frame, value and register: what a reset
// and the destroy slot share.
void clear_machine_state(Interpreter* in) {
  while (in->scope_stack.size() > 0) in->leave_scope();
  for (int32_t i = 0; i < in->frames.size(); ++i) {
    CallFrame* f = in->frames[i];
    f->fun.reset();
    f->outer.reset();
    f->self.reset();
  }
  in->frames.shrink_to(0);
  in->frame = nullptr;
  for (int32_t i = 0; i < in->value_stack.size(); ++i) in->value_stack[i].reset();
  in->value_stack.shrink_to(0);
  in->try_stack.shrink_to(0);
  in->pending_exception.reset();
  in->caught_exception.reset();
  if (in->guard.lowered()) OverflowGuard::clear(*in);
  in->hook_info.reset();
  in->pending_error_class.clear();
  in->pending_error_key.clear();
  release_registers(in->registers);
  in->register_base = 0;
  in->parent = nullptr;
  in->halting = 0;
  in->resume_pc = nullptr;
  in->native_nesting = 0;
}

void release_interpreter(ObjectHeader* object) {
  auto* in = static_cast<Interpreter*>(object);
  clear_machine_state(in);
  for (int32_t i = 0; i < in->scope_stack.capacity(); ++i) in->scope_stack[i].frame.reset();
  for (int32_t i = 0; i < in->frames.capacity(); ++i) runtime_delete(in->frames[i]);
  in->frames.free_storage();
  in->ready_frames = 0;
  in->made_frames = 0;
  in->scope_stack.free_storage();
  in->value_stack.free_storage();
  in->try_stack.free_storage();
  in->registers.clear();
}

void visit_interpreter(ObjectHeader* object, int delta) {
  auto* in = static_cast<Interpreter*>(object);
  in->visit_references(delta);
  gc_visit_value(delta, in->hook_info);
  gc_visit_value(delta, in->pending_exception);
  gc_visit_value(delta, in->caught_exception);
  in->guard.visit(delta);
  for (int32_t i = 0; i < in->value_stack.size(); ++i) gc_visit_value(delta, in->value_stack[i]);
  for (int32_t i = 0; i < in->frames.size(); ++i) {
    CallFrame* f = in->frames[i];
    // A slot pushed for the first time gets its frame only after the
    // allocation, which may itself collect (stress mode).
    if (!f) continue;
    gc_visit_value(delta, f->fun);
    gc_visit_value(delta, f->self);
    gc_visit_value(delta, f->outer);
  }
  for (int32_t i = 0; i < in->scope_stack.capacity(); ++i) gc_visit_value(delta, in->scope_stack[i].frame);
  in->registers.visit(delta);
}

constexpr OpsTable make_interpreter_ops() {
  OpsTable t = make_ops_table(nullptr, 0, sizeof(Interpreter), true, free_interpreter);
  t.release_members = release_interpreter;
  t.visit_children = visit_interpreter;
  return t;
}

Interpreter* current = nullptr;  // counted
constexpr std::size_t POOL_KEEP = 8;
std::vector<Interpreter*>& idle() {
  static std::vector<Interpreter*> pool;  // counted entries
  return pool;
}
void retain(Interpreter* in) {
  if (in) ++in->count;
}
void release(Interpreter* in) {
  if (in && --in->count == 0) ObjectHeader::destroy(in);
}
}  // namespace

const OpsTable Interpreter::ops = make_interpreter_ops();

ScriptValue Interpreter::create() {
  auto* in = new (runtime_alloc(sizeof(Interpreter))) Interpreter();
  in->init(&ops, any_class());
  in->hook_mask = debug_hook_mask();
  in->end_word = OP_HALT;
  in->throw_word = OP_RAISE;
  in->registers.init();
  in->push_root_frame();
  return ScriptValue::adopt(in);
}

void Interpreter::set_pending_exception(const ScriptValue& value) {
  if (!exception_pending()) pending_exception = value;
}

ScriptValue Interpreter::take_exception() {
  ScriptValue e = std::move(pending_exception);
  if (e.truthy()) caught_exception = e;
  return e;
}

void Interpreter::clear_exception() {
  pending_exception.reset();
  pending_error_class.clear();
  pending_error_key.clear();
}

void Interpreter::reset() {
  clear_machine_state(this);
  push_root_frame();
}

// --- registers -------------------------------------------------------------------

void Interpreter::grow_registers(int32_t n) { grow_registers_at(register_base, n); }

// Active scopes look into the register array, so they follow it only when
// the storage really moved; most growths stay within the capacity.
void Interpreter::grow_registers_at(int32_t base_index, int32_t n) {
  ScriptValue* before = registers.data;
  registers.resize(base_index + n + SPARE_REGISTERS + 2);
  if (registers.data != before) repoint_scopes();
}

// Active scopes read their variables through their Frame; after the register
// array moved, the Frames must look at the new storage.
void Interpreter::repoint_scopes() {
  for (int32_t i = 0; i < scope_stack.size(); ++i) {
    ScopeEntry& e = scope_stack[i];
    if (e.kind == 2 || (e.kind == 0 && !e.attached)) continue;
    auto* f = static_cast<Frame*>(e.frame.object());
    f->values.data = registers.data + e.register_index;
    f->values.count = f->values.capacity = e.count;
  }
}

// --- current interpreter and pool --------------------------------------------------

Interpreter* current_interpreter() { return current; }

void set_current_interpreter(Interpreter* interpreter) {
  retain(interpreter);
  Interpreter* previous = current;
  current = interpreter;
  release(previous);
}

void retain_interpreter(Interpreter* interpreter) { retain(interpreter); }
void release_interpreter(Interpreter* interpreter) { release(interpreter); }

Interpreter* take_pooled_interpreter() {
  auto& pool = idle();
  if (pool.empty()) {
    ScriptValue made = Interpreter::create();
    auto* in = static_cast<Interpreter*>(made.object());
    retain(in);  // the taker's reference
    return in;
  }
  Interpreter* in = pool.back();
  pool.pop_back();
  return in;
}

void return_pooled_interpreter(Interpreter* interpreter) {
  if (!interpreter) return;
  interpreter->reset();
  auto& pool = idle();
  if (pool.size() < POOL_KEEP)
    pool.push_back(interpreter);
  else
    release(interpreter);
}

std::size_t pooled_interpreter_count() { return idle().size(); }

void clear_interpreter_pool() {
  auto pool = std::move(idle());
  idle().clear();
  for (Interpreter* in : pool) release(in);
}

Interpreter* begin_call_n(int32_t need) {
  Interpreter* in = current;
  in->open_call(need);
  return in;
}

Interpreter* begin_call() { return begin_call_n(1); }
