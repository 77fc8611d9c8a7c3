// The program waiting, with no display, for a script on disk that does not
// compile: a terminal's SIGINT or SIGTERM must still end it. The test reads
// the program's standard error and signals it only once the compile error
// is there, so it waits on the program's own events, never on a clock.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "tests/engine/program/program_run.h"
#include "tests/platform/fixtures.h"

namespace {

using pitvane::test::ProgramRun;

struct WaitCase {
  const char* name;
  const char* brokenScript;
  int signalNumber;
  const char* ending;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

// Once the window is open the platform turns both signals into a quit, and
// the wait ends the program with the status a signal gives (128 + the
// signal), so a supervisor tells it from the game's own end. The system
// script waits before the window exists, where the signals keep their usual
// effect.
const WaitCase kWaitCases[] = {
    {"SceneScriptSigterm", "data/scene/start.xylo", SIGTERM, "exit 143"},
    {"SceneScriptSigint", "data/scene/start.xylo", SIGINT, "exit 130"},
    {"SystemScriptSigterm", "data/system/system.xylo", SIGTERM, "signal 15"},
    {"SystemScriptSigint", "data/system/system.xylo", SIGINT, "signal 2"},
};

class CompileErrorWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CompileErrorWait, EndsOnATerminalSignal) {
  const WaitCase& c = GetParam();
  pvtest::ScratchDir game;
  game.write("data/scene/start.xylo", "init: fun(m) {}\npassive: fun(m) {}\n");
  game.write(c.brokenScript, "init: fun(manager) {\n    println(\"never\"\n}\n");
  ProgramRun run(game.path());
  ASSERT_TRUE(run.errorsShow(std::string(c.brokenScript) + ":3:")) << run.errors();
  run.signal(c.signalNumber);
  EXPECT_EQ(run.ending(), c.ending) << run.errors();
}

INSTANTIATE_TEST_SUITE_P(Scripts, CompileErrorWait, ::testing::ValuesIn(kWaitCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

}  // namespace
