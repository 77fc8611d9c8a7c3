// Lockstep over loopback, headless: two sessions in one process, each on a
// thread of its own as two programs would be, without frame pacing, linked
// directly or through the relay with a per-direction delay. Reports frames
// per second, frames that had to wait per 1,000 frames (accepting side), and
// bytes on the wire per frame (both directions, measured at one end).
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/engine/net_support/loopback_peer.h"
#include "tests/engine/net_support/loopback_relay.h"
#include "tests/engine/net_support/session_play.h"

namespace {

using namespace pitvane::test;

// Each iteration is one frame of the accepting side; the connecting side
// plays along on its thread until the link is dropped at the end.
void lockstepFrames(benchmark::State& state) {
  auto delay = std::chrono::milliseconds(state.range(0));
  int port = freeLoopbackPort();
  std::unique_ptr<LoopbackRelay> relay;
  if (delay.count() >= 0) relay = std::make_unique<LoopbackRelay>(port, delay, 1);
  LinkedSessions sessions;
  if (!sessions.link(port, relay ? relay->port() : port) || !sessions.synchronise(0, 1)) {
    state.SkipWithError("no link");
    return;
  }
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) {
      sessions.connecting.drain(sessions.connectingSink);
      if (!sessions.connecting.exchange(0x20, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); })) break;
    }
  });
  uint64_t bytesBefore =
      sessions.accepting.service().counters().sent + sessions.accepting.service().counters().received;
  uint64_t waitsBefore = sessions.accepting.waitedFrames();
  int64_t frames = 0;
  for (auto _ : state) {
    sessions.accepting.drain(sessions.acceptingSink);
    auto words = sessions.accepting.exchange(0x10, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    benchmark::DoNotOptimize(words);
    ++frames;
  }
  uint64_t bytes =
      sessions.accepting.service().counters().sent + sessions.accepting.service().counters().received - bytesBefore;
  uint64_t waits = sessions.accepting.waitedFrames() - waitsBefore;
  stop = true;
  sessions.accepting.service().disconnect();
  other.join();
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["waits_per_1000"] = 1000.0 * double(waits) / double(frames);
  state.counters["bytes_per_frame"] = double(bytes) / double(frames);
}

// -1: linked directly; 0, 16, 50, 100: through the relay with that delay.
BENCHMARK(lockstepFrames)
    ->Arg(-1)
    ->Arg(0)
    ->Arg(16)
    ->Arg(50)
    ->Arg(100)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
