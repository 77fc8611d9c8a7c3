// Lockstep through a relay that delays every byte (0, 16, 50 or 100 ms) and
// cuts the stream into random segments: fifty short runs, each from the
// handshake on, must play the same words on both sides in every frame and
// finish within its time limit. Runs go a few at a time to keep the total
// short; a run that deadlocks gives up after its limit and fails.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/engine/net_support/loopback_peer.h"
#include "tests/engine/net_support/loopback_relay.h"
#include "tests/engine/net_support/session_play.h"

namespace {

using pitvane::engine::net::PlayedWords;
using pitvane::test::LinkedSessions;
using pitvane::test::LoopbackRelay;
using pitvane::test::playFrames;
using pitvane::test::randomWords;

constexpr int kRuns = 50;
constexpr int kRunsAtOnce = 10;
constexpr int kFrames = 14;
const std::chrono::milliseconds kDelays[] = {std::chrono::milliseconds(0), std::chrono::milliseconds(16),
                                             std::chrono::milliseconds(50), std::chrono::milliseconds(100)};

// One run; an empty text when both sides played the same, expected words.
std::string playThroughRelay(int run) {
  std::chrono::milliseconds delay = kDelays[run % 4];
  LinkedSessions sessions;
  int port = sessions.listenOnFreePort();
  if (port == 0) return "no port";
  LoopbackRelay relay(port, delay, uint32_t(run));
  if (!sessions.join(relay.port())) return "no link";
  // Every third run both sides ask at once.
  if (!sessions.synchronise(run % 3 == 0 ? 1 : 0, 1)) return "no session";
  std::vector<int32_t> locals[2] = {randomWords(uint32_t(run), kFrames), randomWords(uint32_t(run) + 1000, kFrames)};
  std::vector<PlayedWords> played[2];
  // A frame's base limit; a deadlock never ends.
  auto limit = std::chrono::seconds(20);
  std::thread other([&] { played[1] = playFrames(sessions.connecting, sessions.connectingSink, locals[1], limit); });
  played[0] = playFrames(sessions.accepting, sessions.acceptingSink, locals[0], limit);
  other.join();
  if (played[0].size() != kFrames || played[1].size() != kFrames) return "deadlock";
  if (played[0] != played[1]) return "desync";
  for (int frame = 0; frame < kFrames; ++frame)
    for (int player = 0; player < 2; ++player)
      if (played[0][frame][player] != (frame < 3 ? 0 : locals[player][frame - 3])) return "wrong word";
  return "";
}

TEST(LockstepRelay, FiftyRunsNeitherDesyncNorDeadlock) {
  for (int first = 0; first < kRuns; first += kRunsAtOnce) {
    std::vector<std::future<std::string>> runs;
    for (int run = first; run < first + kRunsAtOnce; ++run)
      runs.push_back(std::async(std::launch::async, playThroughRelay, run));
    for (int i = 0; i < kRunsAtOnce; ++i) {
      int run = first + i;
      EXPECT_EQ(runs[i].get(), "") << "run " << run << " with a delay of " << kDelays[run % 4].count() << " ms";
    }
  }
}

}  // namespace
