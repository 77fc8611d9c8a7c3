// The machine's instruction budget: scripts that never end are stopped with
// a RuntimeError once it is spent, catching that error does not buy more,
// and without a budget nothing is counted.
#include "codegen_fixture.h"

namespace {

class InstructionBudgetTest : public CodegenTest {
protected:
    void TearDown() override {
        Interpreter::instruction_budget = -1;
        CodegenTest::TearDown();
    }
};

TEST_F(InstructionBudgetTest, EndlessLoopIsStopped) {
    Interpreter::instruction_budget = 1000;
    EXPECT_EQ(run("try { while (true) {} } catch (e) { return e.message; }"), "instruction budget exhausted");
}

TEST_F(InstructionBudgetTest, EndlessRecursionIsStopped) {
    Interpreter::instruction_budget = 1000;
    EXPECT_EQ(run("f: fun(n) { return f(n + 1); }; try { f(0); } catch (e) { return e.message; }"),
              "instruction budget exhausted");
}

TEST_F(InstructionBudgetTest, CatchingTheErrorDoesNotRefillIt) {
    Interpreter::instruction_budget = 1000;
    EXPECT_EQ(run("n: 0; while (true) { try { while (true) {} } catch (e) { n++; } } return n;"), "raised ");
    EXPECT_EQ(Interpreter::instruction_budget, 0);
}

TEST_F(InstructionBudgetTest, UnlimitedWhenNotSet) {
    EXPECT_EQ(run("s: 0; for (i: 0; i < 5000; ++i) s += 1; return s;"), "5000");
    EXPECT_EQ(Interpreter::instruction_budget, -1);
}

TEST_F(InstructionBudgetTest, EnoughBudgetLetsTheScriptFinish) {
    Interpreter::instruction_budget = 100000;
    EXPECT_EQ(run("s: 0; for (i: 0; i < 5000; ++i) s += 1; return s;"), "5000");
    EXPECT_GT(Interpreter::instruction_budget, 0);
}

}  // namespace
