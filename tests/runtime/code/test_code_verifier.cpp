#include <functional>
#include <string>

#include "code_units.h"
#include "runtime/code/code_verifier.h"
#include "runtime_fixture.h"

namespace {

using CodeVerifier = RuntimeTest;

uint16_t* words(Code* code) { return code->code.as<uint16_t>(); }

// Word positions in fib_unit: the closure at 0, set_file_var at 3,
// return_values at 5, the body from 7: load_const 7, test_less 9, branch 11,
// return 14, get_file_var 16, ... and the final raise.
struct Fault {
  const char* what;
  std::function<void(Code*)> damage;
};

// Each fault, made to a fresh sound unit, gets the unit refused.
template <std::size_t N>
void expect_each_refused(ScriptValue (*make_unit)(Assembler&), const Fault (&faults)[N]) {
  for (const Fault& f : faults) {
    Assembler as;
    ScriptValue unit = make_unit(as);
    Code* code = Code::of(unit);
    ASSERT_TRUE(verify_code(*code));
    f.damage(code);
    EXPECT_FALSE(verify_code(*code)) << f.what;
  }
}

TEST_F(CodeVerifier, AcceptsASoundUnit) {
  Assembler as;
  ScriptValue unit = fib_unit(as);
  EXPECT_TRUE(verify_code(*Code::of(unit)));
}

TEST_F(CodeVerifier, RejectsEachKindOfMalformedUnit) {
  const Fault faults[] = {
      {"opcode past the last", [](Code* c) { words(c)[5] = OPCODE_COUNT; }},
      {"opcode 255", [](Code* c) { words(c)[0] = 0xFF; }},
      {"jump into the middle of an instruction", [](Code* c) { words(c)[11 + 1] = 1; }},
      {"jump past the end", [](Code* c) { words(c)[11 + 2] = 0x7FFF; }},
      {"jump before the start", [](Code* c) { words(c)[11 + 2] = uint16_t(-20); }},
      {"test not followed by a branch", [](Code* c) { words(c)[11] = OP_NOP | (0 << 8); }},
      {"register below the frame", [](Code* c) { words(c)[14] = uint16_t(OP_RETURN_VALUES | (uint8_t(-2) << 8)); }},
      {"register range past the spare registers",
       [](Code* c) {
         words(c)[5] = uint16_t(OP_RETURN_VALUES | (120 << 8));
         words(c)[6] = 20;
       }},
      {"constant index out of range", [](Code* c) { words(c)[8] = 7; }},
      {"file variable out of range", [](Code* c) { words(c)[4] = 3; }},
      {"function record out of range", [](Code* c) { words(c)[1] = 9; }},
      {"function entry outside the code", [](Code* c) { c->functions.as<FunctionRecord>()[1].position = 5000; }},
      {"function entry inside an instruction", [](Code* c) { c->functions.as<FunctionRecord>()[1].position = 8; }},
      {"function name out of range", [](Code* c) { c->functions.as<FunctionRecord>()[1].name = 500; }},
      {"variable names out of range", [](Code* c) { c->functions.as<FunctionRecord>()[1].variable_names = 500; }},
      {"rest parameter without a variable for it",
       [](Code* c) {
         FunctionRecord& f = c->functions.as<FunctionRecord>()[1];
         f.flags |= 2;
         f.variable_count = 0;
       }},
      {"handler position outside the code", [](Code* c) { c->handlers.as<HandlerRecord>()[1].catch_position = 999; }},
      {"line position outside the code", [](Code* c) { c->lines.as<LineRecord>()[0].position = 999; }},
      {"last word not a raise", [](Code* c) { words(c)[c->code.count - 1] = OP_NOP; }},
      {"last instruction cut short", [](Code* c) { words(c)[c->code.count - 1] = OP_JUMP; }},
      {"no function records", [](Code* c) { c->functions.resize(0); }},
  };
  expect_each_refused(fib_unit, faults);
}

// The instructions with a small Int operand: their registers are checked
// and a test among them must be followed by its branch; the Int byte is
// any value.
TEST_F(CodeVerifier, SmallOperandInstructionsAreChecked) {
  struct Case {
    const char* what;
    Insn insn;
    bool sound;
  };
  const Case cases[] = {
      {"add_small", Insn(OP_ADD_SMALL).b(1, 0).b(2, 1).b(3, -128).b(4, 2), true},
      {"subtract_small", Insn(OP_SUBTRACT_SMALL).b(1, 0).b(2, 1).b(3, 127).b(4, 2), true},
      {"add_small with its result below the frame", Insn(OP_ADD_SMALL).b(1, -9).b(2, 1).b(4, 2), false},
      {"add_small with its operand below the frame", Insn(OP_ADD_SMALL).b(1, 0).b(2, -9).b(4, 2), false},
      {"subtract_small with its argument at the last spare register", Insn(OP_SUBTRACT_SMALL).b(1, 0).b(2, 1).b(4, 127),
       true},
      {"subtract_small with its argument below the frame", Insn(OP_SUBTRACT_SMALL).b(1, 0).b(2, 1).b(4, -9), false},
  };
  for (const Case& c : cases) {
    Assembler as;
    as.function(0, 0, 0, 0, 0, 5);
    as.emit(c.insn);
    as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    EXPECT_EQ(verify_code(*Code::of(as.finish())), c.sound) << c.what;
  }
  for (Opcode test : {OP_TEST_EQUAL_SMALL, OP_TEST_LESS_SMALL, OP_TEST_GREATER_SMALL}) {
    for (int variant = 0; variant < 4; ++variant) {
      // 0 sound, 1 no branch after it, 2 register below the frame,
      // 3 argument register below the frame.
      Assembler as;
      as.function(0, 0, 0, 0, 0, 5);
      as.emit(Insn(test).b(1, variant == 2 ? -9 : 0).b(2, -7).b(3, variant == 3 ? -9 : 1));
      int branch = as.emit(variant == 1 ? Insn(OP_NOP) : Insn(OP_BRANCH).b(1, 0));
      int end = as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
      if (variant != 1) {
        as.patch(branch, 1, end - branch);
        as.patch(branch, 2, end - branch);
      }
      EXPECT_EQ(verify_code(*Code::of(as.finish())), variant == 0) << int(test) << " variant " << variant;
    }
  }
}

TEST_F(CodeVerifier, AcceptsAndRunsFileVariableUpdates) {
  Assembler as;
  ScriptValue unit = update_unit(as);
  ASSERT_TRUE(verify_code(*Code::of(unit)));
  EXPECT_EQ(call_with(unit, {})[0].as_int(), 13);
  EXPECT_EQ(pending_key(), "");
}

// Word positions as update_unit lists them.
TEST_F(CodeVerifier, RejectsEachKindOfMalformedUpdate) {
  auto set_byte = [](Code* c, int at, int n, int value) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(words(c) + at);
    bytes[n] = uint8_t(value);
  };
  const Fault faults[] = {
      {"operation that is not arithmetic", [&](Code* c) { set_byte(c, 14, 5, OP_MOVE); }},
      {"unary operation without an update form", [&](Code* c) { set_byte(c, 14, 5, OP_NEGATE); }},
      {"comparison as the operation", [&](Code* c) { set_byte(c, 14, 5, OP_TEST_LESS); }},
      {"unknown flag", [&](Code* c) { set_byte(c, 14, 7, 2); }},
      {"file variable out of range",
       [&](Code* c) {
         words(c)[15] = 2;
         words(c)[19] = 2;
       }},
      {"store of another variable", [&](Code* c) { words(c)[19] = 1; }},
      {"store from another register", [&](Code* c) { set_byte(c, 18, 1, 1); }},
      {"no store after it", [&](Code* c) { words(c)[18] = uint16_t(OP_GET_FILE_VAR); }},
      {"operand register below the frame", [&](Code* c) { set_byte(c, 14, 4, -3); }},
      {"argument register below the frame", [&](Code* c) { set_byte(c, 14, 6, -3); }},
  };
  expect_each_refused(update_unit, faults);
}

TEST_F(CodeVerifier, TableIndicesOfEveryKindAreChecked) {
  struct Case {
    const char* what;
    Insn insn;
  };
  const Case cases[] = {
      {"identifier", Insn(OP_GET_MEMBER).b(1, 0).b(2, 0).w(2, 40)},
      {"identifier in a call", Insn(OP_CALL_METHOD).b(1, 0).b(2, 1).b(3, 0).w(2, 40).b(7, 1).b(8, 0)},
      {"class record", Insn(OP_GET_FIELD).b(1, 0).w(1, 3)},
      {"scope record", Insn(OP_ENTER_SCOPE).w(1, 9)},
      {"handler record", Insn(OP_ENTER_TRY).w(1, 9)},
      {"the empty handler", Insn(OP_ENTER_TRY).w(1, 0)},
      {"once slot", Insn(OP_ONCE_STORE).b(1, 0).w(1, 2)},
  };
  for (const Case& c : cases) {
    Assembler as;
    as.function(0, 0, 0, 0, 0, 5);
    as.emit(c.insn);
    as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    EXPECT_FALSE(verify_code(*Code::of(as.finish()))) << c.what;
  }
}

// A name the flags put in a register is the instruction's whole signed
// word, and must be a register of the frame, whatever identifier index the
// same number would be; without the flag it is an identifier index.
TEST_F(CodeVerifier, ANameHeldInARegisterIsCheckedAsTheRegisterTheMachineReads) {
  struct Case {
    const char* what;
    int identifiers;
    Insn insn;
    bool sound;
  };
  const Case cases[] = {
      {"get_member_ext, name in register 2", 201, Insn(OP_GET_MEMBER_EXT).b(1, 0).b(2, 1).w(2, 2).b(7, 4), true},
      {"get_member_ext, name in register 256", 201, Insn(OP_GET_MEMBER_EXT).b(1, 0).b(2, 1).w(2, 256).b(7, 4), false},
      {"get_member_ext, identifier 256", 201, Insn(OP_GET_MEMBER_EXT).b(1, 0).b(2, 1).w(2, 256).b(7, 16), false},
      {"call_method_ext, name in register 2", 201,
       Insn(OP_CALL_METHOD_EXT).b(1, 0).b(2, 1).b(3, 1).w(2, 2).b(7, 3).b(10, 4), true},
      {"call_method_ext, name in register 0x7F00", 201,
       Insn(OP_CALL_METHOD_EXT).b(1, 0).b(2, 1).b(3, 1).w(2, 0x7F00).b(7, 3).b(10, 4), false},
      {"define_on_object, name in register 5", 2, Insn(OP_DEFINE_ON_OBJECT).b(1, 0).w(1, 5).b(5, 4).b(6, 1), true},
      {"define_on_object, name in register 200", 201, Insn(OP_DEFINE_ON_OBJECT).b(1, 0).w(1, 200).b(5, 4).b(6, 1),
       false},
      {"define_on_object, identifier 5", 2, Insn(OP_DEFINE_ON_OBJECT).b(1, 0).w(1, 5).b(6, 1), false},
  };
  for (const Case& c : cases) {
    Assembler as;
    as.function(0, 0, 0, 0, 0, 5);
    while (as.code->identifiers.count < c.identifiers)
      as.identifier(("n" + std::to_string(as.code->identifiers.count)).c_str());
    as.emit(c.insn);
    as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    EXPECT_EQ(verify_code(*Code::of(as.finish())), c.sound) << c.what;
  }
}

// Units whose every operand is in range but whose control leaves the
// machine's stacks unbalanced on some path: the instructions run as the top
// level (frame of 2 registers), which ends in the unit's final raise.
TEST_F(CodeVerifier, RejectsUnbalancedControlFlow) {
  struct Case {
    const char* what;
    std::function<void(Assembler&)> body;
  };
  auto ret = [](Assembler& as) { as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0)); };
  auto jump_to = [](Assembler& as, int at, int n, int target) { as.patch(at, n, target - at); };
  const Case cases[] = {
      {"leave_try without a try",
       [&](Assembler& as) {
         as.emit(Insn(OP_LEAVE_TRY));
         ret(as);
       }},
      {"stack_pop of an empty stack",
       [&](Assembler& as) {
         as.emit(Insn(OP_STACK_POP).b(1, 0));
         ret(as);
       }},
      {"pop_return of an empty stack", [&](Assembler& as) { as.emit(Insn(OP_POP_RETURN)); }},
      {"leave_scope without a scope",
       [&](Assembler& as) {
         as.emit(Insn(OP_LEAVE_SCOPE));
         ret(as);
       }},
      {"end_class outside a class body",
       [&](Assembler& as) {
         as.emit(Insn(OP_END_CLASS).b(1, 0));
         ret(as);
       }},
      {"halt in loaded code", [&](Assembler& as) { as.emit(Insn(OP_HALT)); }},
      {"return inside a try",
       [&](Assembler& as) {
         int end = as.here() + 2 + 2;
         as.emit(Insn(OP_ENTER_TRY).w(1, as.handler(0, end, end)));
         ret(as);
         as.emit(Insn(OP_POP_RETURN));
       }},
      {"raise with nothing to throw", [&](Assembler& as) { as.emit(Insn(OP_JUMP).w(1, 2)); }},
      {"paths disagreeing on the stack",
       [&](Assembler& as) {
         int branch = as.emit(Insn(OP_BRANCH).b(1, 0));
         int push = as.emit(Insn(OP_STACK_PUSH).b(1, 0));
         int join = as.here();
         as.emit(Insn(OP_STACK_POP).b(1, 0));
         ret(as);
         jump_to(as, branch, 1, push);
         jump_to(as, branch, 2, join);
       }},
      {"a loop that never spends the budget",
       [&](Assembler& as) {
         as.emit(Insn(OP_BRANCH_IF_UNDEFINED).b(1, 0).w(1, 0).w(2, 3));
         ret(as);
       }},
      {"a finally part entered without a return position",
       [&](Assembler& as) {
         int h = as.handler(0, 4, 7);
         as.emit(Insn(OP_ENTER_TRY).w(1, h));
         as.emit(Insn(OP_LEAVE_TRY));
         as.emit(Insn(OP_NOP));
         as.emit(Insn(OP_POP_RETURN));
         as.emit(Insn(OP_NOP));
         as.emit(Insn(OP_NOP));
         ret(as);
       }},
  };
  for (const Case& c : cases) {
    Assembler as;
    as.function(0, 0, 2, 0, 0, 5);
    c.body(as);
    EXPECT_FALSE(verify_code(*Code::of(as.finish()))) << c.what;
  }
}

// A try with its finally part entered both ways the machine enters it: by
// leave_try with a return position, and by the unwinder with the exception.
TEST_F(CodeVerifier, AcceptsAFinallyPartReachedByLeaveTryAndByTheUnwinder) {
  Assembler as;
  as.function(0, 0, 2, 0, 0, 5);
  int enter = as.emit(Insn(OP_ENTER_TRY));
  int push = as.emit(Insn(OP_PUSH_RETURN));
  as.emit(Insn(OP_LEAVE_TRY));
  int finally_part = as.emit(Insn(OP_NOP));
  as.emit(Insn(OP_POP_RETURN));
  int end = as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
  as.patch(enter, 1, as.handler(0, finally_part, end));
  as.patch(push, 1, end - push);
  EXPECT_TRUE(verify_code(*Code::of(as.finish())));
}

// A break out of a finally part pops its return position and then the
// value under it: sound only when every way in left one value there, as the
// unwinder does with the exception and a try with a fixed entry does on its
// leave_try.
TEST_F(CodeVerifier, AFinallyPartMayBeLeftOnlyWhenEveryCallerLeftAValueUnderItsReturnPosition) {
  for (bool pushes_value : {true, false}) {
    Assembler as;
    as.function(0, 0, 2, 0, 0, 5);
    int enter = as.emit(Insn(OP_ENTER_TRY));
    if (pushes_value) as.emit(Insn(OP_STACK_PUSH).b(1, 0));
    int push = as.emit(Insn(OP_PUSH_RETURN));
    as.emit(Insn(OP_LEAVE_TRY));
    int finally_part = as.emit(Insn(OP_STACK_POP).b(1, 0));
    as.emit(Insn(OP_STACK_POP).b(1, 0));
    as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    int end = as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    as.patch(enter, 1, as.handler(0, finally_part, end));
    as.patch(push, 1, end - push);
    EXPECT_EQ(verify_code(*Code::of(as.finish())), pushes_value) << pushes_value;
  }
}

// Not while a try entered inside the part is still live: its handler would
// run with the part's stack gone.
TEST_F(CodeVerifier, AFinallyPartIsNotLeftFromInsideATryOfItsOwn) {
  Assembler as;
  as.function(0, 0, 2, 0, 0, 5);
  int enter = as.emit(Insn(OP_ENTER_TRY));
  as.emit(Insn(OP_STACK_PUSH).b(1, 0));
  int push = as.emit(Insn(OP_PUSH_RETURN));
  as.emit(Insn(OP_LEAVE_TRY));
  int finally_part = as.emit(Insn(OP_ENTER_TRY));
  as.emit(Insn(OP_STACK_POP).b(1, 0));
  as.emit(Insn(OP_STACK_POP).b(1, 0));
  as.emit(Insn(OP_STACK_PUSH).b(1, 0));
  as.emit(Insn(OP_RAISE));
  int inner_finally = as.emit(Insn(OP_POP_RETURN));
  int end = as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
  as.patch(enter, 1, as.handler(0, finally_part, end));
  as.patch(finally_part, 1, as.handler(0, inner_finally, end));
  as.patch(push, 1, end - push);
  EXPECT_FALSE(verify_code(*Code::of(as.finish())));
}

// A return position computed at run time cannot be checked statically; the
// verifier lets it through and the machine refuses a target no push_return
// of the same state gave.
TEST_F(CodeVerifier, AComputedReturnToAnUnknownPositionRaisesInsteadOfJumping) {
  for (int target : {1, 3, 5000, -7}) {
    Assembler as;
    as.function(0, 0, 2, 0, 0, 5);
    as.emit(Insn(OP_LOAD_SMALL_INT).b(1, 0).b(2, target));
    as.emit(Insn(OP_STACK_PUSH).b(1, 0));
    as.emit(Insn(OP_POP_RETURN));
    as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
    ScriptValue unit = as.finish();
    ASSERT_TRUE(verify_code(*Code::of(unit)));
    call_with(unit, {});
    EXPECT_EQ(pending_key(), "XRE1009") << target;
    clear_pending();
  }
}

}  // namespace
