// The Interpreter: the machine state every call runs through. A window of
// value registers that slides with each call, call frames, scope entries,
// a value stack, try records and the pending exception.
//
// Invariants: registers are addressed by index (`register_base` is an index);
// no pointer into `registers` survives anything that can call or grow it.
// Each call keeps at least SPARE_REGISTERS free registers past its argument
// base.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/core/script_object.h"
#include "runtime/core/value.h"
#include "runtime/core/value_array.h"
#include "runtime/vm/overflow_guard.h"

struct Code;
struct Frame;
struct FunctionRecord;
struct HandlerRecord;
struct ScopeRecord;
class Interpreter;

// One active call; slots of the frame stack keep theirs for reuse.
struct CallFrame {
  const uint16_t* pc = nullptr;
  const uint16_t* return_pc = nullptr;
  int32_t need = 0;
  int32_t ordered = 0;
  int32_t named = 0;
  int32_t in_fiber = 0;
  int32_t scope_base = 0;
  int32_t value_base = 0;  // value-stack height at entry; a return drops what a finally part left above it
  int32_t state = 0;       // 0 results taken / native running, 1 entered, 2 results delivered
  int32_t result_register = 0;
  int32_t caller_base = 0;
  ScriptValue fun;
  const ValueArray* identifiers = nullptr;
  const ValueArray* values = nullptr;
  Code* code = nullptr;
  ScriptValue outer;
  ScriptValue self;
};

// A plain scope's variables live in registers and need no Frame until
// something looks at them as an object (a closure, a debugger, evaluated
// code); the slot keeps a Frame for reuse, and `attached` says whether it
// serves this scope yet. Captured and class-body scopes always have theirs.
struct ScopeEntry {
  ScriptValue frame;  // the slot's Frame
  const ScopeRecord* record = nullptr;
  int32_t register_index = 0;
  int32_t count = 0;
  uint8_t kind = 0;  // 0 plain, 1 captured, 2 class body
  uint8_t attached = 0;

  // Opens the entry for a plain scope of `variables` variables from
  // register `first` on, with no Frame yet.
  void open_plain(const ScopeRecord* scope, int32_t first, int32_t variables) {
    record = scope;
    register_index = first;
    count = variables;
    kind = 0;
    attached = 0;
  }
};

struct TryRecord {
  const HandlerRecord* handler = nullptr;
  int32_t value_depth = 0;
  int32_t frame_depth = 0;
  int32_t scope_depth = 0;
  int32_t base_index = 0;
};

// What the caller of a call prepares.
struct CallRequest {
  ScriptValue callee;
  ScriptValue target_class;
  ScriptValue target;
  ScriptValue primary;
  ScriptValue secondary = ScriptValue::undefined();
  ScriptValue self;
  const uint16_t* pc = nullptr;
  const uint16_t* next_pc = nullptr;
  int32_t result_register = 0;
  int32_t need = 0;
  int32_t argument_base = 0;
  int32_t ordered = 0;
  int32_t named = 0;
  uint32_t flags = 0;
};

enum CallFlags : uint32_t {
  CALL_SPREAD = 0x1,
  CALL_NAME_IN_REGISTER = 0x4,
  CALL_SECONDARY_IN_REGISTER = 0x8,
  CALL_MISSING_IS_UNDEFINED = 0x10,
};

// A growable stack with the runtime's growth rule; storage from runtime memory.
template <class T>
class GrowStack {
 public:
  int32_t size() const { return size_; }
  T& operator[](int32_t i) { return data_[i]; }
  const T& operator[](int32_t i) const { return data_[i]; }
  T& top() { return data_[size_ - 1]; }
  T& push();  // a default-constructed or reused slot
  // push() when the caller has seen that size() < capacity().
  T& push_within_capacity() { return data_[size_++]; }
  void pop() { --size_; }
  void shrink_to(int32_t n) { size_ = n; }
  void free_storage();
  int32_t capacity() const { return capacity_; }

 private:
  T* data_ = nullptr;
  int32_t size_ = 0;
  int32_t capacity_ = 0;
};

class Interpreter : public ScriptObject {
 public:
  static constexpr int32_t SPARE_REGISTERS = 128;
  static constexpr int32_t MAX_CALL_DEPTH = 200000;
  static constexpr int32_t MAX_NATIVE_NESTING = 200;

  // Units of work left before a RuntimeError stops the script; negative
  // (the default) means unbounded. Only hosts running untrusted code under
  // test set it. A unit is spent on every jump, branch and function entry,
  // which bounds every loop and every recursion without a count in the
  // straight-line path of the instruction loop.
  static inline int64_t instruction_budget = -1;
  // Spends one unit; false, with the error raised, when none was left.
  bool spend_budget();

  uint16_t end_word;
  uint16_t throw_word;
  int32_t result_register = 0;
  const uint16_t* resume_pc = nullptr;
  int32_t yield_first = 0;
  int32_t resume_register = 0;
  int32_t resume_count = 0;
  int32_t yield_count = 0;
  const uint16_t* throw_pc = nullptr;
  uint8_t halting = 0;
  GrowStack<ScriptValue> value_stack;
  GrowStack<CallFrame*> frames;
  // Frame slots below this height have their CallFrame and are under the
  // call-depth limit: a call at a lower height may take the next slot as
  // it is. Slots keep their CallFrame, so the height only grows.
  int32_t ready_frames = 0;
  int32_t made_frames = 0;  // slots that have their CallFrame
  // The call-depth limit: the lowest of MAX_CALL_DEPTH and the rooms the
  // stack-overflow guard gives handlers (runtime/vm/overflow_guard.h).
  int32_t call_ceiling = MAX_CALL_DEPTH;
  OverflowGuard guard;
  void update_call_ceiling();
  bool refuse_call() { return OverflowGuard::refuse_call(*this); }
  CallFrame* frame = nullptr;
  GrowStack<ScopeEntry> scope_stack;
  int32_t register_base = 0;
  ValueArray registers;
  GrowStack<TryRecord> try_stack;
  ScriptValue pending_exception;
  ScriptValue caught_exception;
  ScriptValue hook_info;
  const int32_t* hook_mask = nullptr;
  Interpreter* parent = nullptr;
  int32_t native_nesting = 0;
  TryRecord fiber_snapshot;  // where a fiber's run starts unwinding from

  // Class name and message key of the pending error when the runtime raised
  // it itself, beside the exception object: native readers (the script
  // packer's log, tests) check the key, not the rendered text.
  std::string pending_error_class;
  std::string pending_error_key;

  static const OpsTable ops;
  static ScriptValue create();

  // --- exceptions ---------------------------------------------------------
  bool exception_pending() const { return pending_exception.tag > TYPE_FALSE; }
  void set_pending_exception(const ScriptValue& value);  // the first one wins
  ScriptValue take_exception();
  void clear_exception();

  // --- registers ----------------------------------------------------------
  ScriptValue& reg(int32_t i) { return registers[register_base + i]; }
  void grow_registers(int32_t n);
  void ensure_registers(int32_t base_index, int32_t n) {
    if (registers.count < base_index + n + SPARE_REGISTERS + 1) grow_registers_at(base_index, n);
  }

  // --- frames and calls ---------------------------------------------------
  CallFrame* push_frame_slot();
  void push_root_frame();
  CallFrame* push_call_frame(const CallRequest& request);
  void pop_call_frame();
  void open_call(int32_t need);
  bool enter_function(const ScriptValue& function, bool lambda);
  const uint16_t* return_from_frame(int32_t first, int32_t count);
  // Moves count results between absolute register positions; the ranges
  // may overlap.
  void move_results(int32_t from, int32_t to, int32_t count);
  void fit_value_count(int32_t first, int32_t have, int32_t want);
  bool bind_named_arguments(const Code* code, const FunctionRecord* function);
  int32_t call_depth() const;
  void reset();
  void stop();

  // --- native-side call pattern -------------------------------------------
  void add_argument(const ScriptValue& value);
  void add_named_argument(const ScriptValue& name, const ScriptValue& value);
  ScriptValue result_at(int32_t i);
  const ScriptValue& result_ref(int32_t i);
  CallFrame* take_results();
  void replace_result(const ScriptValue& value);
  void run_pending_call();

  // --- native callees -----------------------------------------------------
  ScriptValue argument(int32_t i);
  ScriptValue argument_or(int32_t i, const ScriptValue& fallback);
  ScriptValue named_argument(const ScriptValue& name, const ScriptValue& fallback);
  bool has_arguments() const { return frame->ordered || frame->named; }
  void set_return_value(const ScriptValue& value);
  void return_nothing();
  void return_values(std::initializer_list<ScriptValue> values);
  void spread_arguments(const ScriptValue& arguments);

  // --- scopes --------------------------------------------------------------
  void enter_scope(const ScopeRecord* record);
  void leave_scope();
  // The Frame of scope entry `index`, attached now if it had none; `code`
  // is the unit of the call the scope belongs to.
  const ScriptValue& scope_frame(int32_t index, Code* code);
  ScriptValue capture_scope(int32_t depth, bool force);

  // --- the instruction loop (vm.cpp) ----------------------------------------
  void run_instructions_entry(const uint16_t* pc, int32_t level);
  void run_instructions(const uint16_t* pc, int32_t level, const TryRecord& snapshot);

  // --- class bodies (class_body.cpp) ------------------------------------------
  const uint16_t* begin_class(const uint16_t* pc);
  const uint16_t* end_class(const uint16_t* pc);

  // --- raising (exception.cpp) ----------------------------------------------
  const uint16_t* raise_value(const uint16_t* position, const ScriptValue& value);
  const uint16_t* throw_pending(const uint16_t* position);
  const uint16_t* unwind_to_handler(const uint16_t* position, const TryRecord& snapshot);
  ScriptValue add_backtrace(const uint16_t* position, const ScriptValue& exception);

  // --- fibers (fiber.cpp) ----------------------------------------------------
  const uint16_t* start_fiber(const ScriptValue& fiber, Interpreter* caller, bool iterator);
  const uint16_t* resume_fiber(const ScriptValue& fiber, const uint16_t* position, Interpreter* caller, bool iterator);

  // The callee a call handler of the loop could not enter, for the path
  // those handlers share (vm.cpp); kept here rather than in a variable of
  // the loop, which would hold a register across every handler.
  const ScriptValue* not_entered_callee = nullptr;

 private:
  void grow_registers_at(int32_t base_index, int32_t n);
  void repoint_scopes();
  const uint16_t* finish_fiber(const ScriptValue& fiber, Interpreter* caller, bool iterator);
  friend struct InterpreterAccess;
};

Interpreter* current_interpreter();
// The current-interpreter slot holds a counted reference.
void set_current_interpreter(Interpreter* interpreter);
void retain_interpreter(Interpreter* interpreter);
void release_interpreter(Interpreter* interpreter);

// The pool: at most eight idle interpreters are kept. A taken interpreter
// comes with one reference, which giving it back hands over.
Interpreter* take_pooled_interpreter();
void return_pooled_interpreter(Interpreter* interpreter);
void clear_interpreter_pool();
std::size_t pooled_interpreter_count();

// Opens a call on the current interpreter expecting 1 (or n) results.
Interpreter* begin_call();
Interpreter* begin_call_n(int32_t need);

// Makes an interpreter current for a scope and restores the previous one;
// both stay counted throughout, so no collection in between can free them.
class CurrentInterpreterScope {
 public:
  explicit CurrentInterpreterScope(Interpreter* interpreter) : previous_(current_interpreter()) {
    retain_interpreter(previous_);
    set_current_interpreter(interpreter);
  }
  ~CurrentInterpreterScope() {
    set_current_interpreter(previous_);
    release_interpreter(previous_);
  }
  CurrentInterpreterScope(const CurrentInterpreterScope&) = delete;
  CurrentInterpreterScope& operator=(const CurrentInterpreterScope&) = delete;

 private:
  Interpreter* previous_;
};

// A pooled interpreter made current for a scope (finalisers, hooks); an
// exception left on it is discarded when it goes back.
class PooledInterpreterScope {
 public:
  PooledInterpreterScope() : borrowed_(take_pooled_interpreter()), current_(borrowed_) {}
  ~PooledInterpreterScope() { return_pooled_interpreter(borrowed_); }
  PooledInterpreterScope(const PooledInterpreterScope&) = delete;
  PooledInterpreterScope& operator=(const PooledInterpreterScope&) = delete;
  Interpreter* get() const { return borrowed_; }

 private:
  Interpreter* borrowed_;
  CurrentInterpreterScope current_;
};

// Calls a value with the arguments already prepared on the interpreter: the
// dispatch by value type, with "op_call" for values that are not functions.
// A call from native code that is not script code asks the native-stack
// guard first; the instruction loop's own calls take the second form.
void invoke_value(const ScriptValue& value, Interpreter* in);
void invoke_value_from_loop(const ScriptValue& value, Interpreter* in);

// Sends `member` to `target` from native code; the first result, undefined
// when the member is missing (an error raised stays pending).
ScriptValue send_value(const ScriptValue& target, const ScriptValue& member,
                       std::initializer_list<ScriptValue> args = {});

// The missing-member error for `primary` (and `secondary`) on `target`.
void raise_missing_member(Interpreter* interpreter, const ScriptValue& target, const ScriptValue& primary,
                          const ScriptValue& secondary = ScriptValue::undefined());
void raise_missing_member(Interpreter* interpreter, const ScriptValue& target, const char* key);
