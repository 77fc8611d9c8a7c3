// The code buffer: instructions appended to the unit's word array with
// checked operand fields, labels and their fix-ups, the identifier and
// constant tables without duplicates, and the error reports.
#include "compiler/code_generator.h"
#include "runtime/code/code.h"
#include "runtime/core/native_stack.h"
#include "runtime/library/map.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/xpat/xpat_executor.h"

int32_t instruction_size(int32_t opcode) {
  return opcode >= 0 && opcode < OPCODE_COUNT && opcode != OP_NOP ? opcode_words[opcode] : 0;
}

const ScriptValue& child_of(const ScriptValue& node, int32_t i) {
  const TreeNode* n = as_tree_node(node);
  return n ? n->child(i) : null_value;
}

int32_t tag_of(const ScriptValue& node) {
  const TreeNode* n = as_tree_node(node);
  return n ? n->int_tag() : -1;
}

bool is_comparison_tag(int32_t tag) { return tag >= 24 && tag <= 35; }

int32_t CodeGenerator::code_length() const { return code_->code.count; }

// The new words are cleared so that unused operand bytes read 0: the unit's
// words then depend on the source alone.
int32_t CodeGenerator::reserve_words(int32_t n) {
  int32_t start = code_->code.count;
  code_->code.resize(start + n);
  uint16_t* words = code_->code.as<uint16_t>();
  for (int32_t i = 0; i < n; ++i) words[start + i] = 0;
  return start;
}

namespace {
bool field_fits(FieldKind kind, int32_t v) {
  switch (kind) {
    case FIELD_SBYTE:
      return v >= -128 && v <= 127;
    case FIELD_UBYTE:
      return v >= 0 && v <= 255;
    case FIELD_SWORD:
      return v >= -32768 && v <= 32767;
    case FIELD_UWORD:
      return v >= 0 && v <= 65535;
  }
  return false;
}
}  // namespace

// A field that does not fit still stores its low bits, and word 0 becomes
// 255 so that the one report for the instruction comes from check_overflow.
int32_t CodeGenerator::emit(Opcode op, std::initializer_list<Field> fields) {
  int32_t n = opcode_words[op];
  int32_t start = reserve_words(n);
  uint16_t* words = code_->code.as<uint16_t>() + start;
  words[0] = uint16_t(op);
  for (const Field& f : fields) {
    uint32_t bits = uint32_t(f.value);
    if (f.kind == FIELD_SBYTE || f.kind == FIELD_UBYTE) {
      uint16_t& word = words[f.at >> 1];
      word = (f.at & 1) ? uint16_t((word & 0x00FF) | ((bits & 0xFF) << 8)) : uint16_t((word & 0xFF00) | (bits & 0xFF));
    } else {
      words[f.at] = uint16_t(bits & 0xFFFF);
    }
    if (!field_fits(f.kind, f.value)) words[0] = 255;
  }
  check_overflow(start);
  return start;
}

void CodeGenerator::check_overflow(int32_t start) {
  if ((code_->code.as<uint16_t>()[start] & 0xFF) == 255) report("XCE1027");
}

// Record fields of 16 bits: a value that does not fit is the same fault as an
// operand that does not fit.
uint16_t CodeGenerator::table_field(int32_t value) {
  if (value < 0 || value > 65535) report("XCE1027");
  return uint16_t(value);
}

int32_t CodeGenerator::new_label() {
  std::vector<Label>& labels = function_state().labels;
  labels.emplace_back();
  return int32_t(labels.size()) - 1;
}

void CodeGenerator::place_label(int32_t label) { function_state().labels[std::size_t(label)].position = code_length(); }

void CodeGenerator::add_label_fixup(int32_t byte_offset, int32_t label) {
  int32_t here = code_length();
  function_state().labels[std::size_t(label)].fixups.push_back({current_line(), here, here + byte_offset / 2});
}

// An offset outside the signed 16-bit range cannot be written: it is
// reported at the line of the jump instead of wrapping.
void CodeGenerator::resolve_labels() {
  uint16_t* words = code_->code.as<uint16_t>();
  for (Label& label : function_state().labels) {
    for (const LabelFixup& f : label.fixups) {
      int32_t offset = label.position - f.start;
      if (label.position < 0 || offset < -32768 || offset > 32767) report("XCE1027", {}, f.line);
      words[f.operand] = uint16_t(uint32_t(offset) & 0xFFFF);
    }
  }
  function_state().labels.clear();
}

void CodeGenerator::emit_jump(int32_t label) {
  add_label_fixup(2, label);
  emit(OP_JUMP, {sw(1, 0)});
}

void CodeGenerator::emit_branch(int32_t condition, int32_t when_true, int32_t when_false) {
  add_label_fixup(2, when_true);
  add_label_fixup(4, when_false);
  emit(OP_BRANCH, {sb(1, condition), sw(1, 0), sw(2, 0)});
}

void CodeGenerator::emit_push_return(int32_t label) {
  add_label_fixup(2, label);
  emit(OP_PUSH_RETURN, {sw(1, 0)});
}

int32_t CodeGenerator::identifier_index(const ScriptValue& name) {
  if (!name.truthy()) return 0;
  Map* map = map_of(identifier_map_);
  if (MapEntry* e = map->find(name)) return e->value.int_bits();
  int32_t index = code_->identifiers.count;
  code_->identifiers.push_back(name);
  map->insert(name, ScriptValue::from_int(index));
  return index;
}

int32_t CodeGenerator::constant_index(const ScriptValue& value) {
  if (value.is_null()) return 0;
  Map* map = map_of(constant_map_);
  if (MapEntry* e = map->find(value)) return e->value.int_bits();
  int32_t index = code_->values.count;
  code_->values.push_back(value);
  map->insert(value, ScriptValue::from_int(index));
  return index;
}

void CodeGenerator::report(const char* key, std::initializer_list<ErrorArg> args, int32_t line) {
  Executor* source = Executor::from_value(tree_source_);
  if (!source) return;
  source->add_error(key, args, line >= 0 ? line : current_line());
}

// A tree too deep for the native stack (a chain of tens of thousands of
// terms) cannot be generated: the passes stop descending and the unit fails
// with the error a too large unit gets.
bool CodeGenerator::stack_exhausted(int32_t line) {
  if (!native_stack_exhausted()) return false;
  if (!stack_reported_) report("XCE1027", {}, line > 0 ? line : -1);
  stack_reported_ = true;
  return true;
}

// A node made during generation belongs to the statement being generated;
// before generation (and for the closing return) it takes the source's line.
ScriptValue CodeGenerator::make_node(int32_t tag, std::initializer_list<ScriptValue> children) {
  Executor* source = Executor::from_value(tree_source_);
  int32_t line = current_line() ? current_line() : (source ? source->line() : 0);
  return make_node_at(line, tag, children);
}

ScriptValue CodeGenerator::make_node_at(int32_t line, int32_t tag, std::initializer_list<ScriptValue> children) {
  ScriptValue node = new_tree_node(ScriptValue::from_int(tag), line);
  TreeNode* n = as_tree_node(node);
  for (const ScriptValue& c : children) n->push(c);
  return node;
}
