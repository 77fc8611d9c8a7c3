// The input step and the command recogniser at their worst: a hundred
// actors asking for a chord of six buttons after a two-element direction
// sequence that spans the whole history, and input steps that apply many
// used-up presses.
#include <benchmark/benchmark.h>

#include "engine/input/command_match.h"
#include "engine/input/input.h"

namespace {

using namespace pitvane::engine;

constexpr int kActors = 100;
constexpr int kButtonFrame = 60;
constexpr int kCommandFrame = kHistoryLength - kButtonFrame;
constexpr ButtonWord kSixButtons[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

// Every button is pressed at the oldest frame of its window, the sequence's
// last element just before it and its first at the history's last frame, so
// every search runs to the end of its window.
CCommand::commandPreset worstPreset() {
  CCommand::commandPreset p;
  p.button.assign(std::begin(kSixButtons), std::end(kSixButtons));
  p.command = {kDown, kRight};
  p.button_frame = kButtonFrame;
  p.command_frame = kCommandFrame;
  p.trigger = true;
  return p;
}

ButtonHistory worstHistory() {
  ButtonHistory h = makeEmptyHistory();
  for (ButtonWord b : kSixButtons) h[kButtonFrame - 1] |= b;
  h[kButtonFrame] = kRight;
  h[kHistoryLength - 1] = kDown;
  return h;
}

void BM_MatchCommandWorstCase100Actors(benchmark::State& state) {
  const CCommand::commandPreset preset = worstPreset();
  const ButtonHistory history = worstHistory();
  ConsumedTable consumed;
  for (auto _ : state) {
    int matched = 0;
    for (int actor = 0; actor < kActors; ++actor) matched += matchCommand(preset, history, consumed);
    if (matched != kActors) state.SkipWithError("the worst case must match");
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_MatchCommandWorstCase100Actors);

// A device source with nothing pressed, so the step costs only itself.
class IdleSource final : public InputSource {
 public:
  void initKeyInput() override {}
  void bindKeyToPad(int, ButtonWord, int) override {}
  ButtonWord padState(int) override { return 0; }
  KeyStates keyboardState() override { return {}; }
};

// Each frame both players have `range(0)` distinct masks used up at spread
// indices, as many commands on many buttons would leave them; the timing
// covers recording them and the step that applies them.
void BM_InputStepWithConsumedEntries(benchmark::State& state) {
  IdleSource source;
  NoNetworkInputLink link;
  CInput input(source, link);
  const int entries = int(state.range(0));
  for (auto _ : state) {
    for (int p = 0; p < CInput::kPlayers; ++p) {
      for (int e = 0; e < entries; ++e) input.consumed[p][ButtonWord(0x10 + e)] = e % kHistoryLength;
    }
    input.update();
    benchmark::DoNotOptimize(input.history[0][0]);
  }
}
BENCHMARK(BM_InputStepWithConsumedEntries)->Arg(0)->Arg(6)->Arg(64)->Arg(1024);

}  // namespace
