// The input manager over a fake device source: the bindings made at start,
// the frame's words with remapping, player 1's fallback and mirroring, the
// script queries, history rewriting, consumption across frames, the peer
// link seam and Esc.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/input/command_match.h"
#include "engine/input/input.h"
#include "input_fakes.h"

namespace pitvane::engine {
namespace {

using test::Binding;
using test::FakeInputSource;
using test::FakeNetworkLink;

using test::A;
using test::B;
using test::C;

// Building `input` runs its start-up against the fake source, so the bindings and init count can
// be read before any frame.
class InputTest : public testing::Test {
 protected:
  // One frame with these pad words (input type -> word).
  void frame(std::initializer_list<std::pair<const int, ButtonWord>> words) {
    // The pads are set before update, because update reads the source during the call.
    source.setPads(words);
    input.update();
  }

  FakeInputSource source;
  FakeNetworkLink link;
  CInput input{source, link};
};

TEST_F(InputTest, StartsKeyInputThenBindsBothPlayersKeys) {
  EXPECT_EQ(source.initCalls, 1);
  // The order of bindings is checked too. Input type 1 gets four direction bits, and type 2 gets
  // those four plus six buttons.
  const std::vector<Binding> expected = {
      {1, 0x8, 0xC8},  {1, 0x1, 0xD0},  {1, 0x2, 0xCB},   {1, 0x4, 0xCD},   {2, 0x8, 0x48},
      {2, 0x1, 0x50},  {2, 0x2, 0x4B},  {2, 0x4, 0x4D},   {2, 0x10, 0x34},  {2, 0x20, 0x35},
      {2, 0x40, 0x2B}, {2, 0x80, 0x27}, {2, 0x100, 0x92}, {2, 0x200, 0x1B},
  };
  EXPECT_EQ(source.bindings, expected);
  for (int p = 0; p < CInput::kPlayers; ++p) {
    EXPECT_EQ(input.history[p], makeEmptyHistory());
    EXPECT_EQ(input.mirroredHistory[p], makeEmptyHistory());
    EXPECT_TRUE(input.consumed[p].empty());
    EXPECT_TRUE(input.keyConfig[p].empty());
  }
}

TEST_F(InputTest, FirstFrameFillsIndexZeroOnly) {
  // Player 0 reads input type 1 and player 1 reads type 2. The second frame leaves type 2 unset,
  // so it reads 0.
  frame({{1, kRight | A}, {2, kLeft}});
  ButtonHistory expected0 = makeEmptyHistory(), expected1 = makeEmptyHistory();
  expected0[0] = kRight | A;
  expected1[0] = kLeft;
  EXPECT_EQ(input.history[0], expected0);
  EXPECT_EQ(input.history[1], expected1);
  EXPECT_EQ(input.history[0].size(), std::size_t(kHistoryLength));
  frame({{1, B}});
  EXPECT_EQ(input.history[0][0], B);
  EXPECT_EQ(input.history[0][1], kRight | A);
  EXPECT_EQ(input.history[1][1], kLeft);
}

TEST_F(InputTest, HistoriesKeepTheLastHundredTwentyFrames) {
  // The words are shifted by 4 to stay off the direction bits 0x1..0x8. After 130 frames, index 0
  // holds the 130th word and index 119 holds the 11th, since 130 - 119 = 11.
  for (ButtonWord w = 1; w <= 130; ++w) frame({{1, w << 4}});
  EXPECT_EQ(input.history[0].size(), std::size_t(kHistoryLength));
  EXPECT_EQ(input.history[0][0], 130u << 4);
  EXPECT_EQ(input.history[0][119], 11u << 4);
}

struct RemapCase {
  std::string what;
  std::vector<std::pair<ButtonWord, ButtonWord>> entries;  // reported, physical, set in this order
  ButtonWord raw;
  ButtonWord expected;
};

TEST_F(InputTest, RemapCases) {
  // If any physical bit is down, the entry clears the physical bits and sets the reported bit. A
  // later entry for the same reported bit replaces the earlier one: after A←B then A←C, B | C
  // gives A | B. A physical mask of 0 never applies.
  const RemapCase cases[] = {
      {"no entries", {}, 0xFFFFFFFF, 0xFFFFFFFF},
      {"single", {{A, B}}, B | kUp, A | kUp},
      {"single, physical not pressed", {{A, B}}, C, C},
      {"reported bit also pressed", {{A, B}}, A | B, A},
      {"several physical bits, one pressed", {{A, B | C}}, C, A},
      {"several physical bits, both pressed", {{A, B | C}}, B | C | kDown, A | kDown},
      {"to zero", {{0, B}}, B | kDown, kDown},
      {"physical zero never applies", {{A, 0}}, B, B},
      {"swap, one order", {{A, B}, {B, A}}, B, A},
      {"swap, other order", {{B, A}, {A, B}}, B, A},
      {"swap, both pressed", {{A, B}, {B, A}}, A | B, B},
      {"swap, both pressed, other order", {{B, A}, {A, B}}, A | B, B},
      {"replacing an entry", {{A, B}, {A, C}}, B | C, A | B},
      {"sign bit reported", {{0x80000000u, A}}, A, 0x80000000u},
  };
  for (const RemapCase& c : cases) {
    // Each case uses its own source and manager, so entries from earlier cases never carry over.
    FakeInputSource s;
    CInput fresh(s, link);
    for (const auto& [reported, physical] : c.entries) fresh.setKeyConfig(1, reported, physical);
    EXPECT_EQ(fresh.remap(1, c.raw), c.expected) << c.what;
    EXPECT_EQ(fresh.remap(0, c.raw), c.raw) << c.what << " (player 0 unconfigured)";
  }
}

TEST_F(InputTest, PlayerZeroAddsItsBoundKeysAfterTheRemap) {
  input.setKeyConfig(0, A, B);
  // Player 0's pad word B is remapped to A. The key word at 0x1000 is then ORed in as it stands,
  // giving A | B | kDown.
  frame({{1, B}, {0x1000, B | kDown}});
  EXPECT_EQ(input.history[0][0], A | B | kDown);
}

TEST_F(InputTest, PlayerOneFallsBackToTheSecondPadsKeysUnmapped) {
  input.setKeyConfig(1, A, B);
  // Player 1 falls back to the keys at 0x1002 only when the remapped pad word is 0. The key word
  // is taken without remapping.
  frame({{2, 0}, {0x1002, B | kLeft}});
  EXPECT_EQ(input.history[1][0], B | kLeft) << "pad shows nothing: keys, not remapped";
  frame({{2, kUp}, {0x1002, B}});
  EXPECT_EQ(input.history[1][0], kUp) << "pad shows something: keys ignored";
  frame({{2, B}, {0x1002, C}});
  EXPECT_EQ(input.history[1][0], A) << "pad remapped";
  input.setKeyConfig(1, 0, C);
  frame({{2, C}, {0x1002, kDown}});
  EXPECT_EQ(input.history[1][0], kDown) << "pad remapped to nothing: keys";
}

TEST_F(InputTest, MirroredHistoryExchangesLeftAndRight) {
  // Left and right swap. When both or neither are down, the word is unchanged.
  const std::pair<ButtonWord, ButtonWord> cases[] = {
      {kLeft | kRight, kLeft | kRight},        {kRight, kLeft},    {kLeft, kRight},
      {kRight | kDown | A, kLeft | kDown | A}, {kUp | B, kUp | B}, {0, 0},
  };
  for (const auto& [word, mirrored] : cases) {
    frame({{1, word}});
    EXPECT_EQ(input.history[0][0], word);
    EXPECT_EQ(input.mirroredHistory[0][0], mirrored) << std::hex << word;
  }
}

TEST_F(InputTest, GetInputSingleGivesTheLowestButtonOfTheChosenInput) {
  // update is never called, so getInputSingle reads the source directly. From the cases, true
  // picks pad type player + 1 and false picks type 0x1000 + player + 1. The result is the lowest
  // bit above the four direction bits, or 0 if there is none.
  source.setPads(
      {{1, kDown | C | 0x100}, {0x1001, A | kLeft}, {3, kUp | kRight}, {0x1004, 0x80000000u}, {2, B | 0x200}});
  EXPECT_EQ(input.getInputSingle(0, true), C);
  EXPECT_EQ(input.getInputSingle(0, false), A);
  EXPECT_EQ(input.getInputSingle(1, true), B);
  EXPECT_EQ(input.getInputSingle(2, true), 0u) << "directions only";
  EXPECT_EQ(input.getInputSingle(3, false), 0x80000000u);
  EXPECT_EQ(input.getInputSingle(3, true), 0u);
  // Players outside 0..3 read 0.
  for (int player : {-1, 4, INT_MAX}) EXPECT_EQ(input.getInputSingle(player, false), 0u) << player;
  input.setKeyConfig(0, B, C);
  EXPECT_EQ(input.getInputSingle(0, true), C) << "the key configuration is not applied";
}

TEST_F(InputTest, SetKeyConfigRewritesThatPlayersHistoriesOnly) {
  frame({{1, B}, {2, B | kRight}});
  frame({{1, C}, {2, C}});
  // The rewrite applies to every stored word of player 1 in both histories. Index 1's B | kRight
  // becomes A | kRight and, mirrored, A | kLeft. Player 0's history is untouched.
  input.setKeyConfig(1, A, B);
  EXPECT_EQ(input.history[0][1], B);
  EXPECT_EQ(input.history[1][1], A | kRight);
  EXPECT_EQ(input.mirroredHistory[1][1], A | kLeft);
  EXPECT_EQ(input.history[1][0], C);
  input.setKeyConfig(1, B, A);  // old words are remapped again, as they stand
  EXPECT_EQ(input.history[1][1], B | kRight);
  const auto before = input.history;
  const auto mirroredBefore = input.mirroredHistory;
  // Players -1 and 2 are out of range. They change no history and store no configuration, not even
  // in player 0's.
  for (int player : {-1, 2}) input.setKeyConfig(player, A, C);
  EXPECT_EQ(input.history, before);
  EXPECT_EQ(input.mirroredHistory, mirroredBefore);
  EXPECT_TRUE(input.keyConfig[0].empty());
}

// A single-mask preset with a button window of 5.
CCommand::commandPreset freshPress(ButtonWord mask, bool trigger) {
  CCommand::commandPreset p;
  p.button = {mask};
  p.button_frame = 5;
  p.trigger = trigger;
  return p;
}

TEST_F(InputTest, AMatchUsesThePressUpFromTheNextFrame) {
  const auto triggered = freshPress(A, true);
  const auto held = freshPress(A, false);
  // The match writes the press into player 0's consumed table. The next update folds that table
  // into the history, which is what makes the press stale.
  auto matches = [&](const CCommand::commandPreset& p) { return matchCommand(p, input.history[0], input.consumed[0]); };
  frame({{1, A}});
  EXPECT_TRUE(matches(triggered));
  EXPECT_TRUE(matches(triggered)) << "a second command on the same press, same frame";
  EXPECT_TRUE(matches(held));
  frame({{1, A}});
  // update empties the consumed table after folding it in.
  EXPECT_TRUE(input.consumed[0].empty());
  EXPECT_EQ(input.history[0][1], A) << "held from the press on";
  EXPECT_FALSE(matches(triggered)) << "still held, no longer fresh";
  EXPECT_TRUE(matches(held));
  frame({{1, 0}});
  frame({{1, A}});
  EXPECT_TRUE(matches(triggered)) << "released and pressed again";
}

TEST_F(InputTest, ConsumedBitsAreHeldFromTheirIndexInBothHistories) {
  frame({{1, kLeft}});
  frame({{1, 0}});
  frame({{1, 0}});
  // Each bit is ORed into every stored frame at or past its index, before the history shifts by
  // one. So A lands from index 2, B from index 3, and C at 500 lands nowhere.
  input.consumed[0] = {{A, 1}, {B, 2}, {C, 500}};
  input.consumed[1] = {{B, 0}};
  frame({{1, 0}});
  ButtonHistory expected = makeEmptyHistory();
  expected[2] = A;
  expected[3] = A | kLeft | B;
  for (int i = 4; i < kHistoryLength; ++i) expected[i] = A | B;
  EXPECT_EQ(input.history[0], expected);
  expected[3] = A | kRight | B;
  EXPECT_EQ(input.mirroredHistory[0], expected);
  EXPECT_EQ(input.history[1][0], 0u);
  EXPECT_EQ(input.history[1][1], B);
  EXPECT_TRUE(input.consumed[0].empty());
  EXPECT_TRUE(input.consumed[1].empty());
}

TEST_F(InputTest, MirroredMatchingReadsTheOtherSide) {
  CCommand::commandPreset forward;
  forward.command = {kDown, kDown | kRight, kRight};
  forward.button = {A};
  forward.button_frame = 2;
  forward.command_frame = 6;
  forward.trigger = true;
  // The frames, oldest first, are down, down-left, left, left | A. Read as stored, right never
  // appears. Mirrored, they spell the forward sequence within windows 2 and 6.
  for (ButtonWord w : {kDown, kDown | kLeft, kLeft, kLeft | A}) frame({{1, w}});
  EXPECT_FALSE(matchCommand(forward, input.history[0], input.consumed[0]));
  EXPECT_TRUE(matchCommand(forward, input.mirroredHistory[0], input.consumed[0]));
}

TEST_F(InputTest, EveryFrameMakesSureOfTheNetworkAndAsksForLockstepWords) {
  frame({{1, A}, {2, B}});
  // Both calls are made on every update, even before the link is synchronised.
  EXPECT_EQ(link.ensureCalls, 1);
  EXPECT_EQ(link.lockstepCalls, 1);
  link.synchronised = true;
  link.playedWords = {kRight, 0x80000000u | kLeft};
  // Once synchronised, the played words replace both players' pad words, and the mirrored
  // histories follow from them.
  frame({{1, A}, {2, B}});
  EXPECT_EQ(link.ensureCalls, 2);
  EXPECT_EQ(input.history[0][0], kRight);
  EXPECT_EQ(input.history[1][0], 0x80000000u | kLeft);
  EXPECT_EQ(input.mirroredHistory[0][0], kLeft);
  EXPECT_EQ(input.mirroredHistory[1][0], 0x80000000u | kRight);
}

TEST_F(InputTest, FirstPadWordIsPlayerZerosWordWhicheverSideIsPlaying) {
  input.setKeyConfig(0, A, B);
  input.setKeyConfig(1, C, B);
  // B is remapped to A by player 0's configuration, and the key word kUp is ORed in. Player 1's
  // pad and configuration play no part.
  source.setPads({{1, B}, {0x1000, kUp}, {2, kDown}});
  EXPECT_EQ(input.firstPadWord(), A | kUp);
}

TEST_F(InputTest, EscapeEndsTheProcessWithCodeZero) {
  source.keys[CInput::kEscapeKey] = 1;
  // EXPECT_EXIT runs update in a child process, so the exit does not end the test run.
  EXPECT_EXIT(input.update(), testing::ExitedWithCode(0), "");
}

TEST_F(InputTest, OtherKeysDoNotEndTheProcess) {
  // Every key except Esc is down, yet the frame completes normally.
  source.keys.fill(1);
  source.keys[CInput::kEscapeKey] = 0;
  frame({{1, A}});
  EXPECT_EQ(input.history[0][0], A);
}

}  // namespace
}  // namespace pitvane::engine
