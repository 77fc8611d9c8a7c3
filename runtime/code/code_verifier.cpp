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
using namespace opcode_operands;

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

  bool index_ok(Kind kind, uint32_t index) const {
    switch (kind) {
      case CONSTANT:
        return index < uint32_t(code_.values.count);
      case IDENT:
        return index < uint32_t(code_.identifiers.count);
      case CLASS_RECORD:
        return index < uint32_t(code_.classes.count);
      case SCOPE_RECORD:
        return index < uint32_t(code_.scopes.count);
      case FUNCTION_RECORD:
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

  // The byte operand of `kind` of the instruction at p, 0 when it has none.
  static uint8_t byte_of(const uint16_t* p, Kind kind) {
    uint8_t at = place(Opcode(op_byte(p, 0)), kind);
    return at ? op_byte(p, at) : 0;
  }

  // Table indices and jump targets: what the flow analysis relies on, so
  // checked before it runs. A name is checked with the registers, since it
  // may be one.
  bool check_tables(int32_t pc) const {
    const uint16_t* p = words_ + pc;
    for (const Operand& o : layouts[opcode(pc)])
      if (is_word(o.kind) && o.kind != NAME && !operand_ok(pc, p, o)) return false;
    return true;
  }

  // One operand by its kind. A run of registers must stay inside the frame
  // and the registers every call keeps: arguments, results, fitted values.
  bool operand_ok(int32_t pc, const uint16_t* p, const Operand& o) const {
    const int32_t reg = op_sbyte(p, o.at);
    switch (o.kind) {
      case REG:
        return register_ok(pc, reg);
      case RESULTS:
        return register_ok(pc, reg) && register_ok(pc, reg, byte_of(p, COUNT));
      case ARGS: {
        // A spread slot follows the named pairs where the instruction may
        // spread a trailing Arguments.
        const int32_t named = byte_of(p, NAMED), spread = place(Opcode(opcode(pc)), NAMED) ? 1 : 0;
        return register_ok(pc, reg) && register_ok(pc, reg, byte_of(p, ORDERED) + 2 * named + spread);
      }
      case PAIR:
        return register_ok(pc, reg, 2);
      case SECONDARY:
        return !(byte_of(p, FLAGS) & CALL_SECONDARY_IN_REGISTER) || register_ok(pc, reg);
      case VALUES: {
        int32_t count = 0;
        for (const Operand& after : layouts[opcode(pc)])
          if (after.at > o.at)
            count = std::max(count, after.kind == INT ? op_sbyte(p, after.at) : op_byte(p, after.at));
        return register_ok(pc, op_byte(p, o.at), count);
      }
      case BASES: {
        uint16_t c = op_word(p, place(Opcode(opcode(pc)), CLASS_RECORD) / 2);
        int32_t bases = c < code_.classes.count ? code_.classes.as<ClassRecord>()[c].base_count : 0;
        return register_ok(pc, reg, std::max(bases, 1));
      }
      case JUMP:
        return is_start(int64_t(pc) + op_sword(p, o.at / 2));
      case NAME:
        if (byte_of(p, FLAGS) & CALL_NAME_IN_REGISTER) return register_ok(pc, op_sword(p, o.at / 2));
        return index_ok(IDENT, op_word(p, o.at / 2));
      case CONSTANT:
      case IDENT:
      case CLASS_RECORD:
      case SCOPE_RECORD:
      case FUNCTION_RECORD:
      case HANDLER:
      case ONCE:
      case FILE_VAR:
        return index_ok(o.kind, op_word(p, o.at / 2));
      default:
        return true;  // numbers the instruction reads itself
    }
  }

  // Every operand by its kind; then the rules that tie an instruction to
  // the one after it.
  bool check_instruction(int32_t pc) const {
    uint8_t op = opcode(pc);
    const uint16_t* p = words_ + pc;
    for (const Operand& o : layouts[op])
      if (!operand_ok(pc, p, o)) return false;
    if (is_fused_test(op)) {
      int32_t next = pc + opcode_words[op];
      if (!is_start(next) || opcode(next) != OP_BRANCH) return false;
    }
    return op != OP_UPDATE_FILE_VAR || update_well_formed(pc);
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
