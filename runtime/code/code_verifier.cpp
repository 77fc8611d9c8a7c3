#include "runtime/code/code_verifier.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "runtime/code/code.h"
#include "runtime/code/code_flow.h"
#include "runtime/code/code_record_tables.h"
#include "runtime/vm/interpreter.h"
#include "runtime/code/opcodes.h"

namespace {
// What an operand refers to, for the range checks.
enum Operand : uint8_t {
  REG,        // signed register byte
  JUMP,       // s16 word, relative to the instruction, lands on an instruction
  CONSTANT,   // word index into the constants
  IDENT,      // word index into the identifiers
  CLASS_REC,  // word index into the ClassRecords
  SCOPE_REC,  // word index into the ScopeRecords
  FUNC_REC,   // word index into the FunctionRecords
  HANDLER,    // word index into the HandlerRecords (0 is the empty entry)
  ONCE,       // word index into the once slots
  FILE_VAR,   // word index into the file-scope variables
};

struct Field {
  Operand kind;
  uint8_t at;  // byte number for registers, word number otherwise
};

struct Layout {
  std::vector<Field> fields;
};

// The operand layout of each opcode that has operands needing a check.
std::vector<Layout> make_layouts() {
  std::vector<Layout> t(OPCODE_COUNT);
  auto regs = [&](Opcode op, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) t[op].fields.push_back({REG, b});
  };
  auto word = [&](Opcode op, Operand kind, uint8_t w) { t[op].fields.push_back({kind, w}); };
  for (Opcode op : {OP_LOAD_SPECIAL, OP_LOAD_SMALL_INT, OP_LOAD_SMALL_FLOAT, OP_LOAD_CALLEE, OP_LOAD_SELF,
                    OP_STACK_PUSH, OP_STACK_POP, OP_NEW_ARRAY, OP_NEW_MAP, OP_END_CLASS, OP_CHECK_ASSERT})
    regs(op, {1});
  word(OP_LOAD_CONST, CONSTANT, 1);
  regs(OP_LOAD_CONST, {1});
  for (Opcode op : {OP_MOVE, OP_LOGICAL_NOT, OP_ARRAY_PUSH, OP_MAP_DEFAULT}) regs(op, {1, 2});
  for (int op = OP_INCREMENT; op <= OP_COMPLEMENT; ++op) regs(Opcode(op), {1, 2, 3});
  for (int op = OP_ADD; op <= OP_INDEX_SET; ++op) regs(Opcode(op), {1, 2, 3, 4});
  regs(OP_MAP_PUT, {1, 2, 3});
  for (int op = OP_TEST_EQUAL; op <= OP_TEST_CONTAINS; ++op) regs(Opcode(op), {1, 2, 3});
  for (Opcode op : {OP_ADD_SMALL, OP_SUBTRACT_SMALL}) regs(op, {1, 2, 4});
  for (int op = OP_TEST_EQUAL_SMALL; op <= OP_TEST_GREATER_SMALL; ++op) regs(Opcode(op), {1, 3});
  word(OP_JUMP, JUMP, 1);
  regs(OP_BRANCH, {1});
  word(OP_BRANCH, JUMP, 1);
  word(OP_BRANCH, JUMP, 2);
  regs(OP_BRANCH_IF_UNDEFINED, {1});
  word(OP_BRANCH_IF_UNDEFINED, JUMP, 1);
  word(OP_BRANCH_IF_UNDEFINED, JUMP, 2);
  word(OP_BRANCH_IF_DEBUG_OFF, JUMP, 1);
  regs(OP_GET_LOCAL, {1});
  regs(OP_SET_LOCAL, {1});
  for (Opcode op : {OP_GET_FIELD, OP_SET_FIELD}) {
    regs(op, {1});
    word(op, CLASS_REC, 1);
  }
  for (Opcode op : {OP_GET_FIELD_BY_NAME, OP_SET_FIELD_BY_NAME, OP_GET_FILE_VAR_BY_NAME, OP_SET_FILE_VAR_BY_NAME}) {
    regs(op, {1});
    word(op, IDENT, 1);
  }
  for (Opcode op : {OP_GET_FILE_VAR, OP_SET_FILE_VAR}) {
    regs(op, {1});
    word(op, FILE_VAR, 1);
  }
  regs(OP_UPDATE_FILE_VAR, {1, 4, 6});
  word(OP_UPDATE_FILE_VAR, FILE_VAR, 1);
  regs(OP_GET_MEMBER, {1, 2});
  word(OP_GET_MEMBER, IDENT, 2);
  regs(OP_GET_MEMBER_EXT, {1, 2});
  regs(OP_CALL_VALUE, {1, 3, 4});
  regs(OP_CALL_VALUE_EXT, {1, 3, 4, 5});
  regs(OP_CALL_METHOD, {1, 3, 7});
  word(OP_CALL_METHOD, IDENT, 2);
  regs(OP_CALL_METHOD_EXT, {1, 3, 7});
  regs(OP_GET_PROPERTY, {1, 4, 5});
  word(OP_GET_PROPERTY, IDENT, 1);
  regs(OP_SET_PROPERTY, {4, 5});
  word(OP_SET_PROPERTY, IDENT, 1);
  word(OP_ENTER_SCOPE, SCOPE_REC, 1);
  regs(OP_RETURN_VALUES, {1});
  regs(OP_YIELD_VALUES, {1});
  regs(OP_MAKE_RANGE, {1, 3, 4, 5});
  regs(OP_ONCE_CHECK, {1});
  word(OP_ONCE_CHECK, JUMP, 1);
  word(OP_ONCE_CHECK, ONCE, 2);
  regs(OP_ONCE_STORE, {1});
  word(OP_ONCE_STORE, ONCE, 1);
  regs(OP_BEGIN_CLASS, {1});
  word(OP_BEGIN_CLASS, CLASS_REC, 1);
  regs(OP_DEFINE_IN_CLASS, {6, 8});
  word(OP_DEFINE_IN_CLASS, IDENT, 2);
  regs(OP_DEFINE_ON_OBJECT, {1, 4, 6});
  word(OP_DEFINE_ON_OBJECT, IDENT, 1);
  regs(OP_NEW_CLOSURE, {1});
  word(OP_NEW_CLOSURE, FUNC_REC, 1);
  word(OP_NEW_CLOSURE, JUMP, 2);
  regs(OP_NEW_ACCESSOR, {1});
  word(OP_NEW_ACCESSOR, CLASS_REC, 2);
  word(OP_ENTER_TRY, HANDLER, 1);
  word(OP_PUSH_RETURN, JUMP, 1);
  return t;
}

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> table = make_layouts();
  return table;
}

// The registers above a call's base that are always there: each call keeps
// this many spare registers past its argument base.
constexpr int32_t REGISTER_TOP = Interpreter::SPARE_REGISTERS;

class Verifier {
 public:
  explicit Verifier(const Code& code) : code_(code), words_(code.code.as<uint16_t>()), size_(code.code.count) {}

  bool run() {
    if (size_ < 1 || code_.functions.count < 1) return false;
    if (!decode()) return false;
    if (words_[size_ - 1] != OP_RAISE || !start_[size_ - 1]) return false;
    if (!check_records()) return false;
    // The flow analysis reads the records that instructions name, so
    // those indices are checked first; registers need its frames.
    for (int32_t pc = 0; pc < size_; pc += opcode_words[opcode(pc)])
      if (!check_tables(pc)) return false;
    FlowResult flow;
    if (!check_flow(code_, start_, &flow)) return false;
    frame_limit_ = std::move(flow.frame_of);
    for (int32_t pc = 0; pc < size_; pc += opcode_words[opcode(pc)])
      if (!check_instruction(pc)) return false;
    return_classes_ = std::move(flow.return_classes);
    return true;
  }

  const std::vector<ReturnClass>& return_classes() const { return return_classes_; }

 private:
  uint8_t opcode(int32_t pc) const { return uint8_t(words_[pc] & 0xFF); }
  bool is_start(int64_t pc) const { return pc >= 0 && pc < size_ && start_[std::size_t(pc)]; }

  // Every instruction decodes and the last one ends exactly at the end.
  bool decode() {
    start_.assign(std::size_t(size_), false);
    int32_t pc = 0;
    while (pc < size_) {
      uint8_t op = opcode(pc);
      if (op >= OPCODE_COUNT) return false;
      start_[std::size_t(pc)] = true;
      pc += opcode_words[op];
    }
    return pc == size_;
  }

  bool check_scope(const ScopeRecord& r) const {
    if (r.position >= uint32_t(size_)) return false;
    if (r.variable_count && uint32_t(r.variable_names) + r.variable_count > uint32_t(code_.identifiers.count))
      return false;
    // A scope's variables lie from base − offset upwards; they must stay
    // below the spare registers.
    return int32_t(r.variable_count) <= int32_t(r.register_offset) + REGISTER_TOP;
  }

  // Every record of every table, each by the rules of its kind.
  bool check_records() {
    return for_each_record_table(code_, [&](const PodArray& table, auto* kind) {
      using Record = std::remove_pointer_t<decltype(kind)>;
      return all_records<Record>(table, table.count, [&](const Record& r, int32_t i) { return check_record(r, i); });
    });
  }

  // Scope 0 may be the empty placeholder at position 0.
  bool check_record(const ScopeRecord& r, int32_t i) const { return (i == 0 && !r.position) || check_scope(r); }

  bool check_record(const FunctionRecord& f, int32_t) {
    if (!check_scope(f) || !is_start(f.position) || f.register_offset > f.frame_size) return false;
    // A rest parameter is the last variable: entry stores the surplus
    // there and collects it from the registers after the ones before it,
    // so there must be one.
    if ((f.flags & 2) && f.variable_count < 1) return false;
    if (f.name && f.name >= uint32_t(code_.identifiers.count)) return false;
    max_frame_ = std::max<int32_t>(max_frame_, f.frame_size);
    return true;
  }

  bool check_record(const ClassRecord& c, int32_t) const {
    return check_scope(c) &&
           (!c.instance_variable_count ||
            uint32_t(c.instance_variable_names) + c.instance_variable_count <= uint32_t(code_.identifiers.count));
  }

  bool check_record(const HandlerRecord& h, int32_t) const {
    for (uint32_t p : {h.catch_position, h.finally_position, h.end_position})
      if (p && !is_start(p)) return false;
    return true;
  }

  bool check_record(const LineRecord& l, int32_t) const { return l.position <= uint32_t(size_); }

  bool register_ok(int32_t pc, int32_t r, int32_t count = 1) const {
    int32_t frame = frame_limit_[std::size_t(pc)];
    if (frame < 0) frame = max_frame_;  // never reached: it cannot run
    return r >= -frame && r + count <= REGISTER_TOP;
  }

  bool index_ok(Operand kind, uint32_t index) const {
    switch (kind) {
      case CONSTANT:
        return index < uint32_t(code_.values.count);
      case IDENT:
        return index < uint32_t(code_.identifiers.count);
      case CLASS_REC:
        return index < uint32_t(code_.classes.count);
      case SCOPE_REC:
        return index < uint32_t(code_.scopes.count);
      case FUNC_REC:
        return index < uint32_t(code_.functions.count);
      case HANDLER:
        return index > 0 && index < uint32_t(code_.handlers.count);
      case ONCE:
        return index < uint32_t(code_.once_values.count);
      case FILE_VAR:
        return code_.scopes.count > 1 && index < code_.scopes.as<ScopeRecord>()[1].variable_count;
      default:
        return false;
    }
  }

  // Register ranges that counts extend: arguments, results and fitted
  // values must all stay inside the registers every call keeps.
  bool check_counts(int32_t pc) const {
    const uint16_t* p = words_ + pc;
    switch (opcode(pc)) {
      case OP_FIT_VALUES: {
        int32_t first = op_byte(p, 1), have = op_byte(p, 2), want = op_byte(p, 3);
        return register_ok(pc, first, std::max(have, want));
      }
      case OP_CALL_VALUE:
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2)) && register_ok(pc, op_sbyte(p, 4), op_byte(p, 5));
      case OP_CALL_VALUE_EXT:
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2)) &&
               register_ok(pc, op_sbyte(p, 5), op_byte(p, 6) + 2 * op_byte(p, 7) + 1);
      case OP_CALL_METHOD:
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2)) && register_ok(pc, op_sbyte(p, 7), op_byte(p, 8));
      case OP_CALL_METHOD_EXT: {
        uint8_t flags = op_byte(p, 10);
        if ((flags & 4) && !register_ok(pc, op_sbyte(p, 4))) return false;
        if (!(flags & 4) && !index_ok(IDENT, op_word(p, 2))) return false;
        if ((flags & 8) && !register_ok(pc, op_sbyte(p, 6))) return false;
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2)) &&
               register_ok(pc, op_sbyte(p, 7), op_byte(p, 8) + 2 * op_byte(p, 9) + 1);
      }
      case OP_GET_MEMBER_EXT: {
        uint8_t flags = op_byte(p, 7);
        if ((flags & 4) && !register_ok(pc, op_sbyte(p, 4))) return false;
        if (!(flags & 4) && !index_ok(IDENT, op_word(p, 2))) return false;
        return !(flags & 8) || register_ok(pc, op_sbyte(p, 6));
      }
      case OP_RETURN_VALUES:
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2));
      case OP_YIELD_VALUES:
        return register_ok(pc, op_sbyte(p, 1), op_byte(p, 2)) &&
               register_ok(pc, op_byte(p, 3), std::max(0, op_sbyte(p, 4)));
      case OP_MAKE_RANGE:
      case OP_INDEX_SET:
        return register_ok(pc, op_sbyte(p, opcode(pc) == OP_MAKE_RANGE ? 5 : 4), 2);
      case OP_BEGIN_CLASS: {
        uint16_t c = op_word(p, 1);
        int32_t bases = c < code_.classes.count ? code_.classes.as<ClassRecord>()[c].base_count : 0;
        return register_ok(pc, op_sbyte(p, 1), std::max(bases, 1));
      }
      default:
        return true;
    }
  }

  // Table indices and jump targets only: what the flow analysis relies on.
  bool check_tables(int32_t pc) const {
    const uint16_t* p = words_ + pc;
    for (const Field& f : layouts()[opcode(pc)].fields) {
      if (f.kind == REG) continue;
      if (f.kind == JUMP ? !is_start(int64_t(pc) + op_sword(p, f.at)) : !index_ok(f.kind, op_word(p, f.at)))
        return false;
    }
    return true;
  }

  bool check_instruction(int32_t pc) const {
    uint8_t op = opcode(pc);
    const uint16_t* p = words_ + pc;
    for (const Field& f : layouts()[op].fields) {
      if (f.kind == REG) {
        if (!register_ok(pc, op_sbyte(p, f.at))) return false;
      } else if (f.kind == JUMP) {
        if (!is_start(int64_t(pc) + op_sword(p, f.at))) return false;
      } else if (!index_ok(f.kind, op_word(p, f.at))) {
        return false;
      }
    }
    if (is_fused_test(op)) {
      int32_t next = pc + opcode_words[op];
      if (!is_start(next) || opcode(next) != OP_BRANCH) return false;
    }
    if (op == OP_UPDATE_FILE_VAR && !update_well_formed(pc)) return false;
    return check_counts(pc);
  }

  // An update names a known operation and flag, and the store it may pass
  // over follows it: the same variable from the same register.
  bool update_well_formed(int32_t pc) const {
    const uint16_t* p = words_ + pc;
    if (!is_update_operation(op_byte(p, 5)) || (op_byte(p, 7) & ~UPDATE_READS_VARIABLE)) return false;
    int32_t next = pc + opcode_words[OP_UPDATE_FILE_VAR];
    return is_start(next) && opcode(next) == OP_SET_FILE_VAR && op_byte(words_ + next, 1) == op_byte(p, 1) &&
           op_word(words_ + next, 1) == op_word(p, 1);
  }

  const Code& code_;
  const uint16_t* words_;
  int32_t size_;
  int32_t max_frame_ = 0;
  std::vector<bool> start_;
  std::vector<int32_t> frame_limit_;
  std::vector<ReturnClass> return_classes_;
};
}  // namespace

bool verify_code(Code& code) {
  Verifier verifier(code);
  if (!verifier.run()) return false;
  const auto& classes = verifier.return_classes();
  code.return_classes.assign(classes.data(), int32_t(classes.size()));
  return true;
}
