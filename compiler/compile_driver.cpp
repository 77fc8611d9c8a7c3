// The compile driver: parses, runs the pre-passes, generates the whole tree
// as the function "toplevel", threads jumps, finishes the Code unit, and
// turns collected errors into one CompileError.
#include "compiler/compile_driver.h"

#include "compiler/code_generator.h"
#include "compiler/tree_tags.h"
#include "runtime/library/array.h"
#include "runtime/code/code.h"
#include "runtime/vm/debug_state.h"
#include "runtime/vm/error_builders.h"
#include "runtime/text/identifiers.h"
#include "runtime/library/map.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_object.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_executor.h"

// A nonzero compile_debug adds OP_LINE_HOOK instructions and implicit records to the unit.
bool debug_compile_mode() { return debug_state().compile_debug != 0; }

CodeGenerator::CodeGenerator() : implicit_map_(new_map()) {}

CodeGenerator::~CodeGenerator() {
  function_states_.clear();
  class_states_.clear();
  free_scopes();
}

// Null when there is no source or it holds no errors; otherwise a new array with each error's
// text, in the order they were added.
ScriptValue CodeGenerator::errors() const {
  Executor* source = Executor::from_value(tree_source_);
  if (!source || !source->has_errors()) return null_value;
  ScriptValue list = new_array(0);
  for (int32_t i = 0; i < source->error_count(); ++i) array_of(list)->push_back(source->error(i).text);
  return list;
}

// CompileError's own "initialize" puts the collected error lines under the
// message, so the class is called with both, as a script would call it.
void CodeGenerator::raise_compile_error(const char* key, const ScriptValue& name) {
  ScriptValue message = format_text1(MESSAGE_KEY, key, "name", name);
  ScriptValue list = errors();
  if (list.truthy())
    raise_error_by_call("CompileError", key, {message, list});
  else
    raise_error_by_call("CompileError", key, {message});
}

// Parse errors raise XRE1016 and give null; a top that is not a tree node reaches compile_toplevel
// as null, which then compiles an empty top level.
ScriptValue CodeGenerator::compile(const ScriptValue& source, const ScriptValue& name) {
  tree_source_ = source;
  Executor* executor = Executor::from_value(source);
  if (!executor) return null_value;
  parser_.parse_source(source);
  if (executor->has_errors()) {
    raise_compile_error("XRE1016", name);
    return null_value;
  }
  eval_mode_ = 0;
  ScriptValue root = as_tree_node(executor->tree())->top();
  return compile_toplevel(as_tree_node(root) ? root : null_value, name);
}

ScriptValue CodeGenerator::eval_compile(const ScriptValue& source) {
  tree_source_ = source;
  Executor* executor = Executor::from_value(source);
  if (!executor) return null_value;
  ScriptValue eval_name = ScriptString::make("<eval>");
  bool parsed = parser_.parse_eval(source);
  if (executor->has_errors()) {
    raise_compile_error("XRE1002", eval_name);
    return null_value;
  }
  ScriptValue statement = parsed ? as_tree_node(executor->tree())->top() : null_value;
  // Builds the member node (file-local name, target's first child, null) that stands in for a
  // plain name target.
  auto filelocal_member = [&](const ScriptValue& target) {
    return make_node(TAG_MEMBER,
                     {make_node(TAG_NAME, {predefined_identifier(ID_FILELOCAL)}), child_of(target, 0), null_value});
  };
  TreeNode* node = as_tree_node(statement);
  int32_t tag = tag_of(statement);
  // A definition of a plain name becomes a definition of a member of the file-local namespace; in
  // a multi-definition only the plain-name targets are rewritten.
  if (tag == TAG_DEFINE) {
    if (tag_of(node->child(0)) == TAG_NAME) node->set_child_at(0, filelocal_member(node->child(0)));
  } else if (tag == TAG_MULTI_DEFINE) {
    TreeNode* targets = as_tree_node(node->child(0));
    for (int32_t i = 0; targets && i < targets->size(); ++i)
      if (tag_of(targets->child(i)) == TAG_NAME) targets->set_child_at(i, filelocal_member(targets->child(i)));
  } else if (node) {
    // Any other statement is returned as the unit's value, so evaluating an expression gives its
    // result.
    statement = make_node(TAG_RETURN, {make_node(TAG_LIST, {statement})});
  }
  ScriptValue root = make_node(TAG_TOPLEVEL, {make_node(TAG_LIST, {})});
  // When parsing gave no statement, the top level holds an empty list.
  if (statement.truthy()) as_tree_node(child_of(root, 0))->push(statement);
  // A definition gives no value: without this return the unit would fall
  // through to the file-local namespace every top level returns.
  if (tag == TAG_DEFINE || tag == TAG_MULTI_DEFINE)
    as_tree_node(child_of(root, 0))->push(make_node(TAG_RETURN, {make_node(TAG_LIST, {})}));
  eval_mode_ = 1;
  return compile_toplevel(root, eval_name);
}

ScriptValue CodeGenerator::compile_toplevel(const ScriptValue& root_value, const ScriptValue& name) {
  ScriptValue root = root_value;
  if (!as_tree_node(root)) root = make_node(TAG_TOPLEVEL, {make_node(TAG_LIST, {})});
  expand_class_sugar(root);
  // Sugar is expanded before the scope passes so they see the expanded tree; frames and then
  // registers are computed from the flags flag_references sets.
  collect_scopes(root);
  flag_references(root);
  if (!root_scope_) return null_value;
  compute_frames(root_scope_);
  compute_registers(root_scope_, 0);

  code_value_ = new_code();
  code_ = Code::of(code_value_);
  code_->source_name = name;
  // Slot 0 of each table is filled first: identifier_index gives 0 for a falsy name and
  // constant_index gives 0 for null, so those slots must hold the empty string and null.
  HandlerRecord empty_handler{};
  code_->handlers.push_back(&empty_handler);
  identifier_map_ = new_map();
  code_->identifiers.push_back(empty_string);
  map_of(identifier_map_)->insert(empty_string, ScriptValue::from_int(0));
  constant_map_ = new_map();
  code_->values.push_back(null_value);
  code_->once_values.push_back(undefined_value);

  // The 0 at the bottom of the line stack makes current_line 0 outside any statement.
  lines_.push_back(0);
  function_states_.push_back(std::make_unique<FunctionState>());
  function_state().entry_depth = scope_depth();
  FunctionRecord record;
  record.position = 0;
  record.kind = 3;
  record.generator_data = 256;
  record.name = table_field(identifier_index(predefined_identifier(ID_TOPLEVEL)));
  enter_scope(root_scope_);
  // Read after enter_scope; table_field reports XCE1027 when the frame needs more than 65535.
  record.frame_size = table_field(root_scope_->need);
  code_->functions.push_back(&record);

  generate_statement(root);
  // Scopes are left before the closing return, which hands back the file-local namespace unless an
  // earlier return ended the unit.
  leave_scopes_to(function_state().entry_depth + 1, 0, 0, 0);
  generate_statement(
      make_node(TAG_RETURN, {make_node(TAG_LIST, {make_node(TAG_NAME, {predefined_identifier(ID_FILELOCAL)})})}));

  // A line record one past the last line, capped at 65535 like every line record.
  int32_t last = code_->last_line() + 1;
  code_->add_line_record(uint16_t(last > 65535 ? 65535 : last));
  emit(OP_RAISE, {});
  // Run once all code exists, so every placed label has its position; a label never placed keeps
  // -1 and is reported.
  resolve_labels();
  if (root_scope_->outer_access) code_->functions.as<FunctionRecord>()[0].flags |= 1;
  leave_block();
  free_scopes();
  function_states_.pop_back();
  lines_.clear();

  // Only entries with a truthy value become implicit records.
  if (debug_compile_mode()) {
    const Map* implicits = map_of(implicit_map_);
    for (uint32_t i = implicits->table.first_live; i < implicits->table.entry_end; i = implicits->next_live(i)) {
      const MapEntry& e = implicits->entry(i);
      if (!e.value.truthy()) continue;
      ImplicitRecord implicit{uint16_t(e.key.int_bits()), uint16_t(e.value.int_bits())};
      code_->implicits.push_back(&implicit);
    }
  }

  // The unit is detached before the error check: with any error it is dropped and CompileError is
  // raised instead.
  ScriptValue unit = code_value_;
  code_ = nullptr;
  code_value_.reset();
  if (errors().truthy()) {
    raise_compile_error("XRE1016", name);
    return null_value;
  }
  Code* finished = Code::of(unit);
  code_ = finished;
  // Threading works on resolved offsets, so it runs after resolve_labels and before finish.
  thread_jumps();
  code_ = nullptr;
  finished->finish();
  return unit;
}

void CodeGenerator::generate_statement(const ScriptValue& node) {
  const TreeNode* n = as_tree_node(node);
  // Nothing is emitted for a null node or when the native stack is nearly used up.
  if (!node.truthy() || stack_exhausted(n ? n->line : 0)) return;
  int32_t line = n ? n->line : 0;
  if (line > 65535) line = 65535;
  // While the line is on the stack, fix-ups and nodes made during generation take it.
  lines_.push_back(line);
  if (line != 0) {
    if (code_->add_line_record(uint16_t(line)) && debug_compile_mode()) emit(OP_LINE_HOOK, {});
  }
  int32_t base = function_state().statement_base;
  // Every statement starts at the function's statement base, for both the free register and the
  // destination, and wants no values.
  generate_node(node, base, base, 0);
  if (line != 0) code_->add_line_record(uint16_t(line));
  lines_.pop_back();
}

// One hop per jump, in code order: a jump to a jump goes to the second
// one's target as it stands when the first is rewritten.
void CodeGenerator::thread_jumps() {
  // Example: a jump at 10 with offset +5 reaches a jump at 15 with offset +7, so it becomes +12,
  // straight to 22. A threaded offset outside 16 bits leaves the word as it was.
  uint16_t* words = code_->code.as<uint16_t>();
  int32_t length = code_->code.count;
  auto hop = [&](int32_t at, int32_t offset) {
    int32_t target = at + offset;
    if (target < 0 || target >= length || (words[target] & 0xFF) != OP_JUMP) return offset;
    return offset + int32_t(int16_t(words[target + 1]));
  };
  for (int32_t at = 0; at < length;) {
    int32_t op = words[at] & 0xFF;
    int32_t size = instruction_size(op);
    // The scan stops at an opcode of size 0 or at an instruction running past the end.
    if (size == 0 || at + size > length) break;
    if (op == OP_JUMP || op == OP_BRANCH) {
      // A branch carries two targets, in words 1 and 2; a jump only one.
      for (int32_t w = 1; w <= (op == OP_BRANCH ? 2 : 1); ++w) {
        int32_t threaded = hop(at, int32_t(int16_t(words[at + w])));
        if (threaded >= -32768 && threaded <= 32767) words[at + w] = uint16_t(uint32_t(threaded) & 0xFFFF);
      }
    }
    at += size;
  }
}

// Each compilation gets its own generator, so no state carries over between units.
ScriptValue compile_executor(const ScriptValue& source, const ScriptValue& name) {
  CodeGenerator generator;
  return generator.compile(source, name);
}

ScriptValue compile_eval_executor(const ScriptValue& source) {
  CodeGenerator generator;
  return generator.eval_compile(source);
}

ScriptValue compile_source(std::string_view text, const ScriptValue& name) {
  return compile_executor(StreamExecutor::make_from_text(text, name), name);
}

ScriptValue compile_eval(std::string_view text) {
  return compile_eval_executor(StreamExecutor::make_from_text(text, ScriptString::make("<eval>")));
}
