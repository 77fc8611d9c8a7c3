// The words the generator writes for small sources, disassembled, so that
// the generator and the machine's encoding cannot drift apart; and the
// records of the unit.
#include <cctype>
#include <string>

#include "codegen_fixture.h"
#include "runtime/code/opcodes.h"
#include "runtime/vm/interpreter.h"

namespace {

const char* opcode_name(int op) {
  static const char* const names[] = {
#define PITVANE_TEST_OPCODE_NAME(name, ...) #name,
      PITVANE_OPCODES(PITVANE_TEST_OPCODE_NAME)
#undef PITVANE_TEST_OPCODE_NAME
  };
  return op >= 0 && op < OPCODE_COUNT ? names[op] : "?";
}

// One operand as its kind reads: registers "r3", jumps "+7" or "-6",
// everything else its number.
std::string operand_text(const uint16_t* at, const opcode_operands::Operand& o) {
  using namespace opcode_operands;
  switch (o.kind) {
    case REG:
    case RESULTS:
    case ARGS:
    case PAIR:
    case SECONDARY:
    case BASES:
      return "r" + std::to_string(op_sbyte(at, o.at));
    case VALUES:
      return "r" + std::to_string(op_byte(at, o.at));
    case INT:
      return std::to_string(op_sbyte(at, o.at));
    case JUMP: {
      int32_t offset = op_sword(at, o.at / 2);
      return (offset >= 0 ? "+" : "") + std::to_string(offset);
    }
    case NAME: {
      uint8_t flags = op_byte(at, place(Opcode(op_byte(at, 0)), FLAGS));
      if (flags & CALL_NAME_IN_REGISTER) return "r" + std::to_string(op_sword(at, o.at / 2));
      return std::to_string(op_word(at, o.at / 2));
    }
    default:
      return std::to_string(is_word(o.kind) ? op_word(at, o.at / 2) : op_byte(at, o.at));
  }
}

// "name(operand,...)" per instruction, lower case, separated by blanks;
// the operands are the ones the opcode table gives, in its order.
std::string disassemble(const Code* code) {
  const uint16_t* words = code->code.as<uint16_t>();
  std::string out;
  for (int32_t at = 0; at < code->code.count;) {
    int op = words[at] & 0xFF;
    std::string name = opcode_name(op);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!out.empty()) out += ' ';
    out += name;
    if (op >= OPCODE_COUNT) {
      at += 1;
      continue;
    }
    const char* separator = "(";
    for (const opcode_operands::Operand& o : opcode_operands::layouts[op]) {
      out += separator + operand_text(words + at, o);
      separator = ",";
    }
    if (*separator == ',') out += ")";
    at += opcode_words[op];
  }
  return out;
}

class CodegenGoldenTest : public CodegenTest {
 protected:
  static ScriptValue unit_of(const char* source) {
    ScriptValue unit = compile_source(source, ScriptString::make("t.xylo"));
    EXPECT_TRUE(unit.truthy()) << source;
    return unit;
  }
};

TEST_F(CodegenGoldenTest, Words) {
  struct Case {
    const char* source;
    const char* words;
  };
  const Case cases[] = {
      {"", "get_file_var_by_name(r0,2) return_values(r0,1) raise"},
      // Operands take the first free registers; the sum goes to register 0.
      {"x: 1 + 200;",
       "load_small_int(r1,1) load_const(r2,1) add(r0,r1,r2,r3,0) set_file_var(r0,0) get_file_var_by_name(r0,3) "
       "return_values(r0,1) raise"},
      // A small Int on the right stays in the instruction.
      {"x: 1 + 2;",
       "load_small_int(r1,1) add_small(r0,r1,2,r2,0) set_file_var(r0,0) get_file_var_by_name(r0,3) "
       "return_values(r0,1) raise"},
      // a <= b fuses into test_less b, a with exchanged targets.
      {"x: 0; y: 1; if (x <= y) x = 2;",
       "load_small_int(r0,0) set_file_var(r0,0) load_small_int(r0,1) set_file_var(r0,1) get_file_var(r1,0) "
       "get_file_var(r2,1) test_less(r2,r1,r3) branch(r0,+7,+3) load_small_int(r0,2) set_file_var(r0,0) "
       "get_file_var_by_name(r0,4) return_values(r0,1) raise"},
      // x <= 1 is !(1 < x): test_greater_small x, 1 with exchanged targets.
      {"x: 0; if (x <= 1) x = 2;",
       "load_small_int(r0,0) set_file_var(r0,0) get_file_var(r1,0) test_greater_small(r1,1,r2) branch(r0,+7,+3) "
       "load_small_int(r0,2) set_file_var(r0,0) get_file_var_by_name(r0,3) return_values(r0,1) raise"},
      // The second test's true branch lands on the back jump and is
      // threaded through it to the loop's top.
      {"x: 0; while (x) x = 0;",
       "load_small_int(r0,0) set_file_var(r0,0) get_file_var(r0,0) branch(r0,+3,+14) load_small_int(r0,0) "
       "set_file_var(r0,0) get_file_var(r0,0) branch(r0,-6,+5) jump(-9) get_file_var_by_name(r0,3) "
       "return_values(r0,1) raise"},
      // ?: in a return: each arm returns, the variable from its own
      // register; n - 1 holds the 1 in the instruction.
      {"f: fun(n) { return n < 2 ? n : n - 1; };",
       "new_closure(r0,1,+17) test_less_small(r-1,2,r1) branch(r0,+3,+5) return_values(r-1,1) "
       "subtract_small(r0,r-1,1,r1,0) return_values(r0,1) return_values(r0,0) set_file_var(r0,0) "
       "load_special(r0,0) get_file_var_by_name(r0,6) return_values(r0,1) raise"},
      // ! exchanges the targets, || branches through its parts: no Bool.
      {"x: 0; if (!(x == 1) || x != 200) x = 3;",
       "load_small_int(r0,0) set_file_var(r0,0) get_file_var(r1,0) test_equal_small(r1,1,r2) branch(r0,+3,+12) "
       "get_file_var(r1,0) load_const(r2,1) test_equal(r1,r2,r3) branch(r0,+7,+3) load_small_int(r0,3) "
       "set_file_var(r0,0) get_file_var_by_name(r0,3) return_values(r0,1) raise"},
      // A comparison on the left of && decides the false value itself.
      {"x: 0; y: x < 5 && x;",
       "load_small_int(r0,0) set_file_var(r0,0) get_file_var(r2,0) test_less_small(r2,5,r3) branch(r1,+7,+3) "
       "load_special(r0,2) jump(+4) get_file_var(r0,0) set_file_var(r0,1) get_file_var_by_name(r0,4) "
       "return_values(r0,1) raise"},
      // ++i on a register variable increments it in place: no move back.
      // The small bound is held in the test itself, so nothing is loaded
      // before the loop.
      {"for (i: 0; i < 2; ++i) {}",
       "load_small_int(r-1,0) test_less_small(r-1,2,r1) branch(r0,+3,+12) increment(r-1,r-1,r0) "
       "test_less_small(r-1,2,r1) branch(r0,-4,+5) jump(-7) get_file_var_by_name(r0,2) return_values(r0,1) "
       "raise"},
      // A constant held in a register is an operand needing no code: the
      // updates read the file variable themselves. The outer loop holds
      // the inner loop's constants as well, so the inner one loads none.
      {"f: 0.0; for (i: 0; i < 300; ++i) { f += 0.5; for (j: 0; j < 3; ++j) f -= 0.5; }",
       "load_small_float(r0,0) set_file_var(r0,0) load_small_int(r-2,0) load_const(r0,1) load_const(r1,2) "
       "test_less(r-2,r0,r3) branch(r2,+3,+40) update_file_var(r2,0,r1,13,r3,1) set_file_var(r2,0) "
       "load_small_int(r-1,0) test_less_small(r-1,3,r3) branch(r2,+3,+18) update_file_var(r2,0,r1,14,r3,1) "
       "set_file_var(r2,0) increment(r-1,r-1,r2) test_less_small(r-1,3,r3) branch(r2,-10,+5) jump(-13) "
       "increment(r-2,r-2,r2) test_less(r-2,r0,r3) branch(r2,-32,+5) jump(-35) get_file_var_by_name(r0,3) "
       "return_values(r0,1) raise"},
      // A compound assignment to a file variable updates it in place and
      // passes over the store after it; the variable is read first when the
      // operand needs code of its own (the call could assign it).
      {"s: 1; v: 0; s *= 3; s += v(); s++;",
       "load_small_int(r0,1) set_file_var(r0,0) load_small_int(r0,0) set_file_var(r0,1) get_file_var(r0,0) "
       "load_small_int(r1,3) update_file_var(r0,0,r1,16,r2,0) set_file_var(r0,0) get_file_var(r0,0) "
       "get_file_var(r2,1) call_value(r1,1,r2,r3,0) update_file_var(r0,0,r1,13,r2,0) set_file_var(r0,0) "
       "update_file_var(r0,0,r0,8,r1,1) set_file_var(r0,0) get_file_var_by_name(r0,4) return_values(r0,1) raise"},
      // 127 is a small int, 128 a constant; 2.0 a small float, 2.5 a constant.
      {"a: 127; b: 128; c: 2.0; d: 2.5;",
       "load_small_int(r0,127) set_file_var(r0,0) load_const(r0,1) set_file_var(r0,1) load_small_float(r0,2) "
       "set_file_var(r0,2) load_const(r0,2) set_file_var(r0,3) get_file_var_by_name(r0,6) return_values(r0,1) "
       "raise"},
  };
  for (const Case& c : cases) {
    ScriptValue unit = unit_of(c.source);
    if (unit.truthy()) {
      EXPECT_EQ(disassemble(Code::of(unit)), c.words) << c.source;
    }
  }
}

TEST_F(CodegenGoldenTest, TablesStartWithTheirFixedEntries) {
  ScriptValue unit = unit_of("x: 300; y: 300; z: \"s\";");
  const Code* code = Code::of(unit);
  EXPECT_TRUE(code->values[0].is_null());
  EXPECT_EQ(code->values[1].int_bits(), 300);
  EXPECT_EQ(code->values.count, 3);  // 300 once, then "s"
  EXPECT_EQ(string_view_of(code->identifiers[0]), "");
  EXPECT_EQ(string_view_of(code->identifiers[1]), "toplevel");
  EXPECT_EQ(code->handlers.count, 1);
  EXPECT_EQ(code->scopes.count, 2);
  const ScopeRecord& file = code->scopes.as<ScopeRecord>()[1];
  EXPECT_EQ(file.variable_count, 3);
  EXPECT_EQ(string_view_of(code->identifiers[file.variable_names]), "x");
  const uint16_t* words = code->code.as<uint16_t>();
  EXPECT_EQ(words[code->code.count - 1], OP_RAISE);
}

TEST_F(CodegenGoldenTest, FunctionRecords) {
  ScriptValue unit = unit_of("f: fun(a, b: 2) { return a + b; };\ng: |x| x;");
  const Code* code = Code::of(unit);
  ASSERT_EQ(code->functions.count, 3);
  const FunctionRecord& f = code->functions.as<FunctionRecord>()[1];
  EXPECT_EQ(f.min_params, 1);
  EXPECT_EQ(f.max_params, 2);
  EXPECT_EQ(f.variable_count, 2);
  EXPECT_EQ(f.frame_size, 2);
  EXPECT_EQ(f.kind, 3);
  EXPECT_EQ(f.generator_data, 256);
  EXPECT_EQ(string_view_of(code->identifiers[f.name]), "f");
  EXPECT_EQ(string_view_of(code->identifiers[f.variable_names]), "a");
  EXPECT_EQ(code->code.as<uint16_t>()[f.position - 3] & 0xFF, OP_NEW_CLOSURE);
  const FunctionRecord& g = code->functions.as<FunctionRecord>()[2];
  EXPECT_EQ(g.kind, 4);
  EXPECT_EQ(string_view_of(code->identifiers[g.name]), "g");
}

TEST_F(CodegenGoldenTest, TrivialAccessorsNeedNoFunction) {
  ScriptValue unit = unit_of("class C { +_x; +_y; get() { return _x; } put(v) { _x = v; } }");
  const Code* code = Code::of(unit);
  EXPECT_EQ(code->functions.count, 1);
  int accessors = 0;
  const uint16_t* words = code->code.as<uint16_t>();
  for (int32_t at = 0; at < code->code.count; at += opcode_words[words[at] & 0xFF])
    if ((words[at] & 0xFF) == OP_NEW_ACCESSOR) ++accessors;
  EXPECT_EQ(accessors, 6);  // x, set_x, y, set_y, get, put
  const ClassRecord& c = code->classes.as<ClassRecord>()[0];
  EXPECT_EQ(c.instance_variable_count, 2);
  EXPECT_EQ(string_view_of(code->identifiers[c.instance_variable_names]), "x");
  EXPECT_EQ(string_view_of(code->identifiers[c.generator_data]), "C");
}

TEST_F(CodegenGoldenTest, UnusedBlockVariablesTakeNoSlotAndNoScope) {
  ScriptValue unit = unit_of("{ x: 5; }");
  const Code* code = Code::of(unit);
  EXPECT_EQ(code->scopes.count, 2);
  EXPECT_EQ(code->functions.as<FunctionRecord>()[0].frame_size, 0);
  // A block variable that a closure reads gets a frame of its own; f,
  // never read, is dropped.
  unit = unit_of("{ x: 5; f: fun() { return x; }; }");
  code = Code::of(unit);
  ASSERT_EQ(code->scopes.count, 4);
  EXPECT_EQ(code->scopes.as<ScopeRecord>()[2].variable_count, 1);
  EXPECT_EQ(code->scopes.as<ScopeRecord>()[2].flags & 1, 0);
  EXPECT_EQ(code->functions.as<FunctionRecord>()[1].flags & 1, 1);
}

}  // namespace
