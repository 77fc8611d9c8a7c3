// CodeGenerator: the compiler back end. One object per compilation turns the
// parser's tree into a finished Code unit. Its work is split by concern:
//   code_buffer.cpp        instruction encoding, labels, tables, errors
//   scope_analysis.cpp     the scope passes, registers, variable access
//   expression_codegen.cpp expressions, conditions, sends and calls
//   statement_codegen.cpp  statements, loops, try, switch, assignments
//   function_codegen.cpp   function and class literals, instance variables
//   compile_driver.cpp     the entry points and the whole-unit driver
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "compiler/script_parser.h"
#include "runtime/code/code_records.h"
#include "runtime/vm/error.h"
#include "runtime/code/opcodes.h"
#include "runtime/core/value.h"

struct Code;
struct TreeNode;
class Executor;

// --- code buffer ----------------------------------------------------------------

// Operand field kinds with their range checks.
enum FieldKind : uint8_t { FIELD_SBYTE, FIELD_UBYTE, FIELD_SWORD, FIELD_UWORD };

// One operand: a byte field at byte `at` (bN) or a word field at word `at`
// (wN).
struct Field {
  FieldKind kind;
  uint8_t at;
  int32_t value;
};
inline Field sb(int at, int32_t v) { return {FIELD_SBYTE, uint8_t(at), v}; }
inline Field ub(int at, int32_t v) { return {FIELD_UBYTE, uint8_t(at), v}; }
inline Field sw(int at, int32_t v) { return {FIELD_SWORD, uint8_t(at), v}; }
inline Field uw(int at, int32_t v) { return {FIELD_UWORD, uint8_t(at), v}; }

// Words of an opcode as the generator and jump threading see them: 0 for
// the ones it never emits (nop, and numbers past the last opcode).
int32_t instruction_size(int32_t opcode);

struct LabelFixup {
  int32_t line;     // line on top of the line stack when it was made
  int32_t start;    // first word of the instruction holding the operand
  int32_t operand;  // the operand word
};

struct Label {
  int32_t position = -1;
  std::vector<LabelFixup> fixups;
};

// --- scopes --------------------------------------------------------------------

enum ScopeKind : int32_t { SCOPE_CLASS = 0, SCOPE_BLOCK = 1, SCOPE_FUNCTION = 2, SCOPE_TOPLEVEL = 3 };

struct VariableInfo {
  ScriptValue name;
  uint8_t member = 0;
  uint8_t visible = 0;
  uint8_t saved_visible = 0;
  uint8_t referenced = 0;
  int32_t accessibility = 0;
};

struct ScopeInfo {
  int32_t kind = SCOPE_BLOCK;
  std::vector<VariableInfo> variables;
  int32_t record_index = -1;
  int32_t base = 0;
  int32_t need = 0;
  uint8_t outer_access = 0;
  uint8_t holds_nested_scope = 0;
  uint8_t needs_frame = 0;
  uint8_t seen_by_eval = 0;  // code inside may evaluate source reading its variables by name
  std::vector<ScopeInfo*> children;

  int32_t count() const { return int32_t(variables.size()); }
  // Register of variable j while the scope's function runs.
  int32_t slot_register(int32_t j) const { return (base - count() + j) - need; }
};

// Where a name lives at the current point of generation.
struct Resolution {
  int32_t depth = 0;
  int32_t index = -1;
  int32_t reg = 0;
  bool in_function = false;
  bool crossed = false;
  bool file_local = false;
  bool member = false;
  VariableInfo* variable = nullptr;

  bool found() const { return variable != nullptr; }
  bool in_register() const { return in_function && !crossed; }
};

// --- per-function and per-class state --------------------------------------------

struct LoopRecord {
  ScriptValue label;
  int32_t depth;
  int32_t break_label;
  int32_t continue_label;
  int32_t finally_count;  // finally records live when the loop began
};

// A part of a try statement that code jumping out of it must leave in
// order. The try and catch parts have their handler record on the machine's
// try stack: leaving them detours through the finally part.
enum class TryPart : uint8_t { BODY, CATCH, FINALLY };

// With `fixed_entry`, the try's finally part always finds exactly one value
// under its return position (the unwinder's exception, or one the code
// pushed to match), and its catch part drops the unwinder's resume position
// at once. Only then can a break or continue leave the finally part, as it
// knows what to drop: a FINALLY record exists only for such a try. A catch
// part without it stands for the resume position left on the value stack.
struct FinallyRecord {
  int32_t depth;
  int32_t label;
  TryPart part;
  bool fixed_entry;
};

// A number constant that a loop being generated keeps in a register.
struct ConstantRegister {
  ScriptValue value;
  int32_t reg;
};

struct FunctionState {
  int32_t entry_depth = 0;
  int32_t statement_base = 0;  // first free register of every statement
  std::vector<ConstantRegister> constant_registers;
  std::vector<Label> labels;
  std::vector<LoopRecord> loops;
  std::vector<FinallyRecord> finals;
  int32_t fixed_entry_tries = 0;  // enclosing tries with fixed_entry (nested ones follow them)
};

struct ClassState {
  std::vector<ScriptValue> instance_variables;
  int32_t record_index = 0;
};

// --- the generator ---------------------------------------------------------------

class CodeGenerator {
 public:
  CodeGenerator();
  ~CodeGenerator();
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;

  // compile_driver.cpp
  ScriptValue compile(const ScriptValue& source, const ScriptValue& name);
  ScriptValue eval_compile(const ScriptValue& source);
  ScriptValue compile_toplevel(const ScriptValue& root, const ScriptValue& name);
  void generate_statement(const ScriptValue& node);
  void thread_jumps();
  ScriptValue errors() const;

  // code_buffer.cpp
  int32_t reserve_words(int32_t n);
  int32_t emit(Opcode op, std::initializer_list<Field> fields);
  void check_overflow(int32_t start);
  int32_t code_length() const;
  int32_t new_label();
  void place_label(int32_t label);
  void add_label_fixup(int32_t byte_offset, int32_t label);
  void resolve_labels();
  int32_t identifier_index(const ScriptValue& name);
  int32_t constant_index(const ScriptValue& value);
  void report(const char* key, std::initializer_list<ErrorArg> args = {}, int32_t line = -1);
  // Whether a recursive pass must stop: the native stack is nearly used up
  // (reported once, as code too large, at the line of the node the pass
  // stopped at: the passes before generation have no current line).
  bool stack_exhausted(int32_t line = 0);
  uint16_t table_field(int32_t value);
  int32_t current_line() const { return lines_.empty() ? 0 : lines_.back(); }

  // Small emitters shared by every part of generation.
  void emit_load_special(int32_t dst, int32_t which) { emit(OP_LOAD_SPECIAL, {sb(1, dst), ub(2, which)}); }
  // A register moved onto itself is no instruction (`++i` on a register
  // variable updates it in place).
  void emit_move(int32_t dst, int32_t src) {
    if (dst != src) emit(OP_MOVE, {sb(1, dst), sb(2, src)});
  }
  void emit_jump(int32_t label);
  void emit_branch(int32_t condition, int32_t when_true, int32_t when_false);
  void emit_push_return(int32_t label);
  void emit_stack_push(int32_t src) { emit(OP_STACK_PUSH, {sb(1, src)}); }
  void emit_stack_pop(int32_t dst) { emit(OP_STACK_POP, {sb(1, dst)}); }
  void emit_fit_values(int32_t first, int32_t have, int32_t want) {
    emit(OP_FIT_VALUES, {ub(1, first), ub(2, have), ub(3, want)});
  }

  // scope_analysis.cpp
  void collect_scopes(const ScriptValue& node);
  void flag_references(const ScriptValue& node);
  void compute_frames(ScopeInfo* scope);
  void compute_registers(ScopeInfo* scope, int32_t inherited);
  void declare_name(const ScriptValue& name, bool visible, int32_t line);
  void declare_member(const ScriptValue& name, int32_t accessibility, bool has_secondary, int32_t line);
  void enter_block(const TreeNode* node);
  void enter_scope(ScopeInfo* scope);
  void enter_scope_info(ScopeInfo* scope);
  void leave_block();
  Resolution resolve_name(const ScriptValue& name, bool force);
  VariableInfo* find_in_current_scope(const ScriptValue& name, int32_t* index);
  void make_visible(const ScriptValue& name, bool flag);
  void flag_referenced(const ScriptValue& name);
  void expose_scopes_to_eval();
  void leave_scopes_to(int32_t depth, int32_t finally_floor, int32_t first, int32_t count);
  void push_held_values(int32_t first, int32_t count, bool as_one);
  void pop_held_values(int32_t first, int32_t count, bool as_one);
  bool leaves_without_code(int32_t depth) const;
  void read_variable(const ScriptValue& name, int32_t dst);
  void store_variable(int32_t src, const ScriptValue& name);
  int32_t scope_depth() const { return int32_t(scope_stack_.size()); }
  ScopeInfo* current_scope() const { return scope_stack_.empty() ? nullptr : scope_stack_.back(); }
  ScopeInfo* scope_of(const TreeNode* node) const;

  // expression_codegen.cpp
  int32_t generate_node(const ScriptValue& node, int32_t ff, int32_t dst, int32_t wanted);
  int32_t generate_into(const ScriptValue& node, int32_t ff, int32_t dst, int32_t wanted);
  void generate_value(const ScriptValue& node, int32_t dst) { generate_into(node, dst + 1, dst, 1); }
  int32_t operand_register(const ScriptValue& node, int32_t& ff);
  bool operand_in_place(const ScriptValue& node, int32_t* reg);
  bool constant_register(const ScriptValue& value, int32_t* reg);
  void emit_number(int32_t dst, const ScriptValue& value);
  int32_t hoist_loop_constants(const TreeNode* node, int32_t ff);
  void generate_file_variable_update(const Resolution& variable, Opcode op, const ScriptValue& value, int32_t ff);
  void generate_condition(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff);
  void generate_condition_false(const ScriptValue& node, int32_t when_false, int32_t ff);
  void branch_on(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff);
  void comparison_branch(const ScriptValue& node, int32_t when_true, int32_t when_false, int32_t ff);
  void emit_compare_branch(int32_t tag, int32_t condition, int32_t lhs, int32_t rhs, int32_t when_true,
                           int32_t when_false, int32_t ff);
  int32_t generate_send(const ScriptValue& target, const ScriptValue& name, const ScriptValue& secondary,
                        const ScriptValue& arguments, const ScriptValue& spread, uint32_t flags, int32_t ff,
                        int32_t dst, int32_t wanted);
  int32_t generate_call(int32_t callee, int32_t self, const ScriptValue& arguments, const ScriptValue& spread,
                        uint32_t flags, int32_t ff, int32_t dst, int32_t wanted);
  int32_t generate_property_store(const ScriptValue& target, const ScriptValue& name, const ScriptValue& secondary,
                                  const ScriptValue& value, uint32_t flags, int32_t ff, int32_t dst, int32_t wanted);
  int32_t computed_name(const ScriptValue& name, int32_t& ff);
  void generate_update(const TreeNode* node, int32_t ff);

  // statement_codegen.cpp
  int32_t generate_statement_node(const TreeNode* node, int32_t tag, int32_t ff, int32_t dst);
  int32_t generate_catch_value(const TreeNode* node, int32_t ff, int32_t dst);
  void generate_jump_out(const TreeNode* node, bool is_break);
  void generate_assert(const TreeNode* node, int32_t ff);
  void generate_try(const TreeNode* node, int32_t ff);
  void generate_if(const TreeNode* node, int32_t ff);
  void generate_loop(const TreeNode* node, int32_t ff);
  void generate_switch(const TreeNode* node, int32_t ff);
  void generate_return(const TreeNode* node, int32_t ff);
  void generate_return_value(const ScriptValue& value, int32_t ff);
  void generate_assign(const TreeNode* node, int32_t ff, int32_t wanted);
  void generate_define(const TreeNode* node, int32_t ff);
  void generate_multi(const TreeNode* node, int32_t ff, bool define);
  ScriptValue prepare_define_condition(const ScriptValue& condition, int32_t ff);

  // function_codegen.cpp
  void expand_class_sugar(const ScriptValue& node);
  int32_t generate_fun(const TreeNode* node, int32_t ff, int32_t dst);
  int32_t generate_class(const TreeNode* node, int32_t ff, int32_t dst);
  int32_t instance_variable_index(const ScriptValue& name, bool strict);
  void get_instance_variable(const ScriptValue& name, int32_t dst);
  void set_instance_variable(const ScriptValue& name, int32_t src);
  int32_t current_class_record() const;

  // Synthetic trees: nodes made during generation carry the current line.
  ScriptValue make_node(int32_t tag, std::initializer_list<ScriptValue> children);
  ScriptValue make_node_at(int32_t line, int32_t tag, std::initializer_list<ScriptValue> children);

  FunctionState& function_state() { return *function_states_.back(); }
  Code* code() const { return code_; }
  bool eval_mode() const { return eval_mode_ != 0; }

 private:
  friend class ScopePass;

  // scope stack and the scope tree
  std::vector<ScopeInfo*> scope_stack_;
  std::vector<std::unique_ptr<ScopeInfo>> all_scopes_;
  std::unordered_map<const TreeNode*, ScopeInfo*> scope_by_node_;
  ScopeInfo* root_scope_ = nullptr;

  ScriptValue constant_map_;
  ScriptValue identifier_map_;
  ScriptValue implicit_map_;
  ScriptParser parser_;
  ScriptValue code_value_;
  Code* code_ = nullptr;
  std::vector<std::unique_ptr<FunctionState>> function_states_;
  std::vector<std::unique_ptr<ClassState>> class_states_;
  std::vector<int32_t> lines_;
  ScriptValue tree_source_;
  uint8_t eval_mode_ = 0;
  bool stack_reported_ = false;

  ScopeInfo* open_scope(int32_t kind, const TreeNode* node);
  void free_scopes();
  void raise_compile_error(const char* key, const ScriptValue& name);
};

// The compile-time value of a condition: undefined when it is not constant.
ScriptValue constant_condition(const ScriptValue& node);
// Child i of a tree node, null when the node or the child is absent.
const ScriptValue& child_of(const ScriptValue& node, int32_t i);

// loop_constants.cpp: the distinct number constants read as operands in
// the given trees, and a bound on the temporaries a tree's code uses.
// A number literal that is an Int from -128 to 127: the small-operand
// instructions hold it in place of a register.
bool small_int_literal(const ScriptValue& node, int32_t* value);
std::vector<ScriptValue> loop_operand_constants(std::initializer_list<ScriptValue> parts);
int32_t register_demand(const ScriptValue& node);
// Tag of a tree node value, -1 for anything else.
int32_t tag_of(const ScriptValue& node);
bool is_comparison_tag(int32_t tag);
