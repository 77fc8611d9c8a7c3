/*
 * Tests the interpreter's arithmetic, comparison, unary and load instructions one at a time. Each
 * helper assembles a tiny function that loads its operands from the constant pool into registers 0
 * and 1 and runs the instruction. The function then either returns the result register or branches
 * to return 1 or 0. Results are compared with raw_equal, and a failing case prints the type and
 * payload bits. After every case pending_key() must be empty, or must name the expected error,
 * which clear_pending removes before the next run.
 */
#include <climits>
#include <cmath>

#include "assembler.h"
#include "vm/vm_fixture.h"

namespace {

using Vm = VmTest;

// lhs op rhs through one instruction of the loop.
ScriptValue binary(Opcode op, const ScriptValue& a, const ScriptValue& b) {
  // Operand a goes to register 0, operand b to register 1, and the result to register 2, which is
  // the register returned.
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(a)));
  as.emit(Insn(OP_LOAD_CONST).b(1, 1).w(1, as.constant(b)));
  as.emit(Insn(op).b(1, 2).b(2, 0).b(3, 1).b(4, 3));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 2).b(2, 1));
  return call_with(as.finish(), {})[0];
}

// Ints wrap at 32 bits, as these cases trace. INT_MAX+1 gives INT_MIN, and 65536*65536 = 2^32
// gives 0. INT_MIN/-1 stays INT_MIN, and INT_MIN%-1 is 0. Division truncates toward zero (7/-2 =
// -3), and the remainder takes the sign of the dividend (-7%2 = -1). A shift by 33 acts as a shift
// by 1. -8 is 0xFFFFFFF8, and 0xFFFFFFF8 >>> 28 = 0xF = 15. An Int mixed with a Float yields a
// Float.
TEST_F(Vm, IntAndFloatArithmeticFollowThe32BitRules) {
  struct Case {
    Opcode op;
    ScriptValue a, b, expected;
  };
  const Case cases[] = {
      {OP_ADD, I(INT_MAX), I(1), I(INT_MIN)},
      {OP_ADD, I(1), F(0.5f), F(1.5f)},
      {OP_SUBTRACT, I(INT_MIN), I(1), I(INT_MAX)},
      {OP_MULTIPLY, I(65536), I(65536), I(0)},
      {OP_MULTIPLY, F(1.5f), I(2), F(3.0f)},
      {OP_DIVIDE, I(7), I(-2), I(-3)},
      {OP_DIVIDE, I(INT_MIN), I(-1), I(INT_MIN)},
      {OP_DIVIDE, I(1), F(4.0f), F(0.25f)},
      {OP_MODULO, I(-7), I(2), I(-1)},
      {OP_MODULO, I(INT_MIN), I(-1), I(0)},
      {OP_MODULO, F(7.5f), I(2), F(1.5f)},
      {OP_BIT_AND, I(12), I(10), I(8)},
      {OP_BIT_OR, I(12), I(10), I(14)},
      {OP_BIT_XOR, I(12), I(10), I(6)},
      {OP_SHIFT_LEFT, I(1), I(33), I(2)},
      {OP_SHIFT_RIGHT, I(-8), I(1), I(-4)},
      {OP_SHIFT_RIGHT_UNSIGNED, I(-8), I(28), I(15)},
      {OP_ADD, F(0.1f), F(0.2f), F(float(double(0.1f) + double(0.2f)))},
  };
  for (const Case& c : cases) {
    ScriptValue got = binary(c.op, c.a, c.b);
    EXPECT_TRUE(ScriptValue::raw_equal(got, c.expected))
        << "op " << int(c.op) << ": got type " << got.type() << " bits " << got.payload;
    // pending_key() is empty when the instruction raised nothing.
    EXPECT_EQ(pending_key(), "");
  }
}

// lhs op k with the small Int k held in the instruction.
ScriptValue binary_small(Opcode op, const ScriptValue& a, int k) {
  // k is written into an instruction byte, so the cases stay within -128..127.
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(a)));
  as.emit(Insn(op).b(1, 2).b(2, 0).b(3, k).b(4, 3));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 2).b(2, 1));
  return call_with(as.finish(), {})[0];
}

// Traced examples: 5 + -128 = -123, -3 - -128 = 125, and 1.25 - 2 = -0.75. INT_MAX+1 and INT_MIN-1
// wrap just as the register forms do.
TEST_F(Vm, ASmallOperandCountsAsTheIntItHolds) {
  struct Case {
    Opcode op;
    ScriptValue a;
    int k;
    ScriptValue expected;
  };
  const Case cases[] = {
      {OP_ADD_SMALL, I(INT_MAX), 1, I(INT_MIN)}, {OP_ADD_SMALL, I(5), -128, I(-123)},
      {OP_ADD_SMALL, F(0.5f), 127, F(127.5f)},   {OP_SUBTRACT_SMALL, I(INT_MIN), 1, I(INT_MAX)},
      {OP_SUBTRACT_SMALL, I(-3), -128, I(125)},  {OP_SUBTRACT_SMALL, F(1.25f), 2, F(-0.75f)},
  };
  for (const Case& c : cases) {
    ScriptValue got = binary_small(c.op, c.a, c.k);
    EXPECT_TRUE(ScriptValue::raw_equal(got, c.expected))
        << "op " << int(c.op) << " k " << c.k << ": got type " << got.type() << " bits " << got.payload;
    EXPECT_EQ(pending_key(), "");
  }
  // Other operands go to the left one's operator member with the Int as
  // its argument, as the register form does.
  ScriptValue text = binary_small(OP_ADD_SMALL, ScriptString::make("a"), 1);
  // A String has no operator member for this Int operand. The instruction therefore raises XRE1015
  // and leaves the result undefined, and the error must be cleared.
  EXPECT_EQ(pending_key(), "XRE1015");
  EXPECT_TRUE(text.is_undefined());
  clear_pending();
}

// Each zero is tried as divisor against both Int and Float dividends, including Float -0.0. For
// both divide and modulo, every combination raises XRE1024 and yields undefined rather than an
// infinity or NaN.
TEST_F(Vm, AZeroDivisorRaisesOnTheNumericPathOnly) {
  const std::pair<ScriptValue, ScriptValue> zero_cases[] = {
      {I(1), I(0)}, {F(1.0f), I(0)}, {I(1), F(0.0f)}, {I(1), F(-0.0f)}};
  for (Opcode op : {OP_DIVIDE, OP_MODULO}) {
    for (const auto& [a, b] : zero_cases) {
      ScriptValue got = binary(op, a, b);
      EXPECT_TRUE(got.is_undefined());
      EXPECT_EQ(pending_key(), "XRE1024");
      clear_pending();
    }
  }
}

// 1 when the test takes the branch's truthy side, 0 otherwise.
// Emits `test` and the branch after it, returning 1 or 0 from the two
// targets, and runs the unit: the branch the test decided.
int branch_taken(Assembler& as, const Insn& test) {
  // Register 4 holds the 1 or 0, so the compared registers 0 and 1 are left alone. The branch's
  // two offsets are patched only after both targets are emitted, and each offset is measured from
  // the branch itself. Only the comparison emitted just before the branch decides which target is
  // taken.
  as.emit(test);
  int branch = as.emit(Insn(OP_BRANCH).b(1, 2));
  int yes = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 4).b(2, 1));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 4).b(2, 1));
  int no = as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 4).b(2, 0));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 4).b(2, 1));
  as.patch(branch, 1, yes - branch);
  as.patch(branch, 2, no - branch);
  return call_with(as.finish(), {})[0].as_int();
}

// The comparison reads registers 0 and 1 and sets no register of its own. Its outcome reaches the
// result only through the branch.
int compare(Opcode op, const ScriptValue& a, const ScriptValue& b) {
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(a)));
  as.emit(Insn(OP_LOAD_CONST).b(1, 1).w(1, as.constant(b)));
  return branch_taken(as, Insn(op).b(1, 0).b(2, 1).b(3, 3));
}

// Int 1 equals Float 1.0 under TEST_EQUAL, but TEST_IDENTICAL tells them apart. Two default
// ScriptValues compare equal.
TEST_F(Vm, ComparisonsDecideTheFollowingBranch) {
  struct Case {
    Opcode op;
    ScriptValue a, b;
    int expected;
  };
  const Case cases[] = {
      {OP_TEST_EQUAL, I(1), F(1.0f), 1},
      {OP_TEST_EQUAL, I(1), I(2), 0},
      {OP_TEST_EQUAL, ScriptValue(), ScriptValue(), 1},
      {OP_TEST_LESS, I(1), I(2), 1},
      {OP_TEST_LESS, F(2.5f), I(2), 0},
      {OP_TEST_LESS, I(-1), F(-0.5f), 1},
      {OP_TEST_IDENTICAL, I(1), F(1.0f), 0},
      {OP_TEST_IDENTICAL, I(3), I(3), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(compare(c.op, c.a, c.b), c.expected) << int(c.op);
}

// As compare, with the small Int k held in the instruction.
int compare_small(Opcode op, const ScriptValue& a, int k) {
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(a)));
  return branch_taken(as, Insn(op).b(1, 0).b(2, k).b(3, 3));
}

// INT_MIN < -128 and INT_MAX > 127 check that k is widened to a full Int and the comparison does
// not wrap.
TEST_F(Vm, SmallComparisonsDecideAsTheRegisterFormsDo) {
  // test_equal_small and test_less_small: register op k;
  // test_greater_small: k < register.
  struct Case {
    Opcode op;
    ScriptValue a;
    int k;
    int expected;
  };
  const Case cases[] = {
      {OP_TEST_EQUAL_SMALL, I(-128), -128, 1}, {OP_TEST_EQUAL_SMALL, F(2.0f), 2, 1},
      {OP_TEST_EQUAL_SMALL, I(3), 2, 0},       {OP_TEST_EQUAL_SMALL, ScriptValue(), 0, 0},
      {OP_TEST_LESS_SMALL, I(1), 2, 1},        {OP_TEST_LESS_SMALL, I(2), 2, 0},
      {OP_TEST_LESS_SMALL, F(1.5f), 2, 1},     {OP_TEST_LESS_SMALL, I(INT_MIN), -128, 1},
      {OP_TEST_GREATER_SMALL, I(3), 2, 1},     {OP_TEST_GREATER_SMALL, I(2), 2, 0},
      {OP_TEST_GREATER_SMALL, F(2.5f), 2, 1},  {OP_TEST_GREATER_SMALL, I(INT_MAX), 127, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_small(c.op, c.a, c.k), c.expected) << int(c.op) << " k " << c.k;
    EXPECT_EQ(pending_key(), "");
  }
  // An instance is the target of ==; of test_greater_small's ordering the
  // Int is, and Int has no order with an instance.
  ScriptValue instance = new_script_instance(Class::of(script_class()));
  EXPECT_EQ(compare_small(OP_TEST_EQUAL_SMALL, instance, 1), 0);
  EXPECT_EQ(pending_key(), "");
  compare_small(OP_TEST_LESS_SMALL, instance, 1);
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  compare_small(OP_TEST_GREATER_SMALL, instance, 1);
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
}

// The instance compared with itself is equal, and compared with 1 is not. pending_key() stays
// empty for both.
TEST_F(Vm, ComparisonsOfObjectsGoThroughTheirOperators) {
  // Equality of a plain instance falls to Any's op_eq, which is identity;
  // ordering it has no operator for raises the missing-member error.
  ScriptValue k = script_class();
  ScriptValue instance = new_script_instance(Class::of(k));
  EXPECT_EQ(compare(OP_TEST_EQUAL, instance, I(1)), 0);
  EXPECT_EQ(compare(OP_TEST_EQUAL, instance, instance), 1);
  EXPECT_EQ(pending_key(), "");
  compare(OP_TEST_LESS, instance, I(1));
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
}

// INT_MAX incremented wraps to INT_MIN, and INT_MIN negated stays INT_MIN. ~0 is -1, and unary
// plus returns a Float unchanged.
TEST_F(Vm, UnaryOperatorsAndLoads) {
  struct Case {
    Opcode op;
    ScriptValue a, expected;
  };
  const Case cases[] = {
      {OP_INCREMENT, I(INT_MAX), I(INT_MIN)}, {OP_DECREMENT, F(1.5f), F(0.5f)}, {OP_NEGATE, I(INT_MIN), I(INT_MIN)},
      {OP_NEGATE, F(2.0f), F(-2.0f)},         {OP_COMPLEMENT, I(0), I(-1)},     {OP_PLUS, F(3.0f), F(3.0f)},
  };
  for (const Case& c : cases) {
    Assembler as;
    as.function(0, 0, 0, 0, 0, 5);
    as.emit(Insn(OP_LOAD_CONST).b(1, 0).w(1, as.constant(c.a)));
    as.emit(Insn(c.op).b(1, 1).b(2, 0).b(3, 2));
    as.emit(Insn(OP_RETURN_VALUES).b(1, 1).b(2, 1));
    EXPECT_TRUE(ScriptValue::raw_equal(call_with(as.finish(), {})[0], c.expected)) << int(c.op);
  }
  Assembler as;
  as.function(0, 0, 0, 0, 0, 5);
  // The four loads fill registers 0 to 3, and all four are returned. call_with is asked for 4
  // results so none of them is folded into a Values chain.
  as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, -5));
  as.emit(Insn(OP_LOAD_SMALL_FLOAT).b(1, 1).b(2, 3));
  as.emit(Insn(OP_LOAD_SPECIAL).b(1, 2).b(2, 3));
  as.emit(Insn(OP_LOGICAL_NOT).b(1, 3).b(2, 2));
  as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 4));
  auto r = call_with(as.finish(), {}, 4);
  EXPECT_EQ(r[0].as_int(), -5);
  EXPECT_EQ(r[1].as_float(), 3.0f);
  EXPECT_EQ(r[2].tag, uint32_t(TYPE_TRUE));
  EXPECT_EQ(r[3].tag, uint32_t(TYPE_FALSE));
}

}  // namespace
