/*
 * Checks that verify_code accepts a sound assembled unit and rejects units damaged in one place
 * each. Each fault case builds a fresh fib_unit, confirms it verifies, and then applies one lambda
 * that overwrites code words or record fields; it expects rejection and names the case on failure.
 * A second table assembles tiny one-function units whose single instruction carries an index past
 * its table, so each kind of index check is reached on its own.
 */
#include <functional>

#include "code_units.h"
#include "runtime/code_verifier.h"
#include "runtime_fixture.h"

namespace {

using CodeVerifier = RuntimeTest;

// Views the code buffer as 16-bit words, so the indices in the fault table are word positions, not
// byte offsets.
uint16_t* words(Code* code) { return code->code.as<uint16_t>(); }

// Word positions in fib_unit: the closure at 0, set_file_var at 3,
// return_values at 5, the body from 7: load_const 7, test_less 9, branch 11,
// return 14, get_file_var 16, ... and the final raise.
struct Fault {
    // Label printed when the damaged unit still verifies, so the failing case can be identified.
    const char* what;
    // Mutates one place in a unit that has just verified; it receives the Code owned by that unit.
    std::function<void(Code*)> damage;
};

TEST_F(CodeVerifier, AcceptsASoundUnit) {
    Assembler as;
    ScriptValue unit = fib_unit(as);
    EXPECT_TRUE(verify_code(*Code::of(unit)));
}

TEST_F(CodeVerifier, RejectsEachKindOfMalformedUnit) {
    const Fault faults[] = {
        {"opcode 85", [](Code* c) { words(c)[5] = 85; }},
        {"opcode 255", [](Code* c) { words(c)[0] = 0xFF; }},
        {"jump into the middle of an instruction", [](Code* c) { words(c)[11 + 1] = 1; }},
        {"jump past the end", [](Code* c) { words(c)[11 + 2] = 0x7FFF; }},
        {"jump before the start", [](Code* c) { words(c)[11 + 2] = uint16_t(-20); }},
        {"test not followed by a branch", [](Code* c) { words(c)[11] = OP_NOP | (0 << 8); }},
        {"register below the frame", [](Code* c) { words(c)[14] = uint16_t(OP_RETURN_VALUES | (uint8_t(-2) << 8)); }},
        {"register range past the spare registers", [](Code* c) { words(c)[5] = uint16_t(OP_RETURN_VALUES | (120 << 8)); words(c)[6] = 20; }},
        {"constant index out of range", [](Code* c) { words(c)[8] = 7; }},
        {"file variable out of range", [](Code* c) { words(c)[4] = 3; }},
        {"function record out of range", [](Code* c) { words(c)[1] = 9; }},
        {"function entry outside the code", [](Code* c) { c->functions.as<FunctionRecord>()[1].position = 5000; }},
        {"function entry inside an instruction", [](Code* c) { c->functions.as<FunctionRecord>()[1].position = 8; }},
        {"function name out of range", [](Code* c) { c->functions.as<FunctionRecord>()[1].name = 500; }},
        {"variable names out of range", [](Code* c) { c->functions.as<FunctionRecord>()[1].variable_names = 500; }},
        {"handler position outside the code", [](Code* c) { c->handlers.as<HandlerRecord>()[1].catch_position = 999; }},
        {"line position outside the code", [](Code* c) { c->lines.as<LineRecord>()[0].position = 999; }},
        {"last word not a raise", [](Code* c) { words(c)[c->code.count - 1] = OP_NOP; }},
        {"last instruction cut short", [](Code* c) { words(c)[c->code.count - 1] = OP_JUMP; }},
        {"no function records", [](Code* c) { c->functions.resize(0); }},
    };
    // A new assembler and unit for each case, so every fault is applied alone to undamaged code
    // rather than piling up.
    for (const Fault& f : faults) {
        Assembler as;
        ScriptValue unit = fib_unit(as);
        Code* code = Code::of(unit);
        // Verifying the undamaged unit first shows that the rejection below comes from this fault
        // and not from the unit.
        ASSERT_TRUE(verify_code(*code));
        f.damage(code);
        EXPECT_FALSE(verify_code(*code)) << f.what;
    }
}

TEST_F(CodeVerifier, TableIndicesOfEveryKindAreChecked) {
    struct Case {
        const char* what;
        Insn insn;
    };
    // Each instruction names an index past the table it refers to; the empty-handler case uses
    // index 0.
    const Case cases[] = {
        {"identifier", Insn(OP_GET_MEMBER).b(1, 0).b(2, 0).w(2, 40)},
        {"identifier in a call", Insn(OP_CALL_METHOD).b(1, 0).b(2, 1).b(3, 0).w(2, 40).b(7, 1).b(8, 0)},
        {"class record", Insn(OP_GET_FIELD).b(1, 0).w(1, 3)},
        {"scope record", Insn(OP_ENTER_SCOPE).w(1, 9)},
        {"handler record", Insn(OP_ENTER_TRY).w(1, 9)},
        {"the empty handler", Insn(OP_ENTER_TRY).w(1, 0)},
        {"once slot", Insn(OP_ONCE_STORE).b(1, 0).w(1, 2)},
    };
    // Only the instruction taken from the case changes between iterations; the function header and
    // the closing return_values are the same each time.
    for (const Case& c : cases) {
        Assembler as;
        as.function(0, 0, 0, 0, 0, 5);
        as.emit(c.insn);
        as.emit(Insn(OP_RETURN_VALUES).b(1, 0).b(2, 0));
        // finish() yields the unit value; its Code is verified directly, and the case label is
        // printed if it is accepted.
        EXPECT_FALSE(verify_code(*Code::of(as.finish()))) << c.what;
    }
}

}  // namespace
