// Two instances of the program playing one game over the peer link, as two
// players on two machines would: directly, and many times over through a
// relay that delays and re-cuts the stream.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/engine/net_program/linked_pair.h"

namespace {

using pitvane::test::PairPlan;
using pitvane::test::playPair;

// From the session's first frame both print the same words, draws and
// positions; each side's word comes back three frames later; Esc ends one
// side with code 0 and the other sees the link drop and ends normally.
TEST(ProgramPair, EscOnOneInstanceEndsItAndTheOtherGoesOn) {
  for (int escSide : {0, 1}) {
    PairPlan plan;
    plan.escSide = escSide;
    plan.seed = 11 + uint32_t(escSide);
    EXPECT_EQ(playPair(plan), "") << "Esc pressed on side " << escSide;
  }
}

// The accepting side asks for a session again in the middle of one: play
// goes on in step, without a stall.
TEST(ProgramPair, ASecondSessionRequestMidSessionChangesNothing) {
  PairPlan plan;
  plan.restartAt = 50;
  plan.seed = 42;
  EXPECT_EQ(playPair(plan), "");
}

// Fifty linked pairs through the relay, each with its own delay, pad words,
// cuts and Esc side, a few at a time: no desync and no deadlock (every run
// must end by itself within its limit, which only a hang can reach).
TEST(ProgramPair, FiftyRunsThroughADelayingRelayStayInStep) {
  constexpr int kRuns = 50;
  constexpr int kAtOnce = 5;
  const int delays[] = {0, 16, 50, 100};
  std::vector<std::string> faults(kRuns);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kAtOnce; ++w)
    workers.emplace_back([&] {
      for (int run; (run = next++) < kRuns;) {
        PairPlan plan;
        plan.escAfter = 12;
        plan.escSide = run % 2;
        plan.seed = 1000 + uint32_t(run);
        plan.relayDelayMs = delays[run % 4];
        faults[run] = playPair(plan);
      }
    });
  for (std::thread& worker : workers) worker.join();
  for (int run = 0; run < kRuns; ++run) EXPECT_EQ(faults[run], "") << "run " << run;
}

}  // namespace
