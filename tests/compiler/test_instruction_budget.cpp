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

// Loops whose condition compiles to a fused compare-and-branch: the back
// edge is the comparison itself, with no plain jump to count.
TEST_F(InstructionBudgetTest, LoopsClosedByAComparisonAreStopped) {
  for (const char* source : {
           "f: fun() { i: 0; while (i < 1) {} }; try { f(); } catch (e) { return e.message; }",
           "f: fun() { i: 0; while (i == 0) {} }; try { f(); } catch (e) { return e.message; }",
           "f: fun() { a: [1]; while (1 in a) {} }; try { f(); } catch (e) { return e.message; }",
           "f: fun() { for (i: 0; i < 10; i += 0) {} }; try { f(); } catch (e) { return e.message; }",
       }) {
    Interpreter::instruction_budget = 1000;
    EXPECT_EQ(run(source), "instruction budget exhausted") << source;
  }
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
