// The command recogniser as a function of (preset, history, consumed):
// button windows with and without fresh presses, direction sequences read
// backwards, loose elements, what a match uses up, and windows longer than
// the history.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/input/command_match.h"
#include "input_fakes.h"

namespace pitvane::engine {
namespace {

using test::historyHolding;
using test::historyOf;
using Preset = CCommand::commandPreset;

using test::A;
using test::B;
// Down and right are both held, as in a diagonal.
constexpr ButtonWord kDownRight = kDown | kRight;

// Leaves the command list empty and the command frame at its default.
Preset buttons(std::vector<ButtonWord> masks, int frame, bool trigger) {
  Preset p;
  p.button = std::move(masks);
  p.button_frame = frame;
  p.trigger = trigger;
  return p;
}

// The button frame comes before the command frame here, the reverse of the Preset field order.
Preset sequence(std::vector<CCommand::commandType> elements, std::vector<ButtonWord> masks, int buttonFrame,
                int commandFrame, bool trigger = false) {
  Preset p = buttons(std::move(masks), buttonFrame, trigger);
  p.command = std::move(elements);
  p.command_frame = commandFrame;
  return p;
}

struct MatchCase {
  std::string what;
  Preset preset;
  ButtonHistory history;
  bool matches;
  ConsumedTable consumedAfter;  // from an empty table
};

class CommandMatchTable : public testing::TestWithParam<MatchCase> {};

// Each case starts from an empty table, so `consumedAfter` is exactly what one match records. A
// failed match is expected to record nothing.
TEST_P(CommandMatchTable, MatchesAndConsumesAsExpected) {
  const MatchCase& c = GetParam();
  ConsumedTable consumed;
  EXPECT_EQ(matchCommand(c.preset, c.history, consumed), c.matches) << c.what;
  EXPECT_EQ(consumed, c.consumedAfter) << c.what;
}

// The worked sequence: down, down-right, right then A: A at 1 (not 0), right
// at 1 and 2, down-right at 4, down at 6, nothing at 3 and 5.
const std::vector<ButtonWord> kWorkedSequence = {0, A | kRight, kRight, 0, kDownRight, 0, kDown};
// The same, except that right comes only at index 0, after the press.
const std::vector<ButtonWord> kRightAfterPress = {kRight, A, 0, 0, kDownRight, 0, kDown};

INSTANTIATE_TEST_SUITE_P(
    Buttons, CommandMatchTable,
    testing::Values(
        MatchCase{
            "fresh press held at 0..2, released at 3", buttons({A}, 5, true), historyHolding(A, 0, 2), true, {{A, 0}}},
        MatchCase{"press only at 2, released at 3", buttons({A}, 5, true), historyHolding(A, 2, 2), true, {{A, 2}}},
        MatchCase{"held through the window and one past it", buttons({A}, 5, true), historyHolding(A, 0, 5), false, {}},
        MatchCase{"released one frame past the window", buttons({A}, 5, true), historyHolding(A, 0, 4), true, {{A, 0}}},
        MatchCase{"released two frames past the window", buttons({A}, 5, true), historyHolding(A, 0, 5), false, {}},
        MatchCase{"press older than the window", buttons({A}, 5, true), historyHolding(A, 5, 5), false, {}},
        MatchCase{"held throughout without trigger", buttons({A}, 5, false), historyHolding(A, 0, 119), true, {{A, 0}}},
        MatchCase{"any bit of a mask counts", buttons({A | B}, 3, false), historyHolding(B, 1, 1), true, {{A | B, 1}}},
        MatchCase{
            "a zero mask is never pressed", buttons({0}, 3, false), historyHolding(0xFFFFFFFF, 0, 119), false, {}},
        MatchCase{"chord: every button, latest is the oldest press",
                  buttons({A, B}, 4, false),
                  historyOf({A, 0, B}),
                  true,
                  {{A, 2}, {B, 2}}},
        MatchCase{"chord with one button missing", buttons({A, B}, 4, false), historyOf({A}), false, {}},
        MatchCase{"button window of 0", buttons({A}, 0, false), historyHolding(A, 0, 119), false, {}},
        MatchCase{"negative button window", buttons({A}, -3, false), historyHolding(A, 0, 119), false, {}},
        MatchCase{"nothing asked: always, nothing used", Preset{}, historyOf({}), true, {}},
        MatchCase{"nothing asked, window ignored", buttons({}, -1, true), historyOf({}), true, {}},
        MatchCase{"button 28 at the sign bit",
                  buttons({0x80000000u}, 2, true),
                  historyOf({0x80000000u}),
                  true,
                  {{0x80000000u, 0}}}));

// Elements are read backwards from the press, the last element being the newest. A direction newer
// than the press does not count. With no buttons, the reach is the button window plus the command
// window: with 3 and 10, down at 12 matches and down at 13 does not. A neutral element takes a
// frame without direction bits, even if buttons are down.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CommandMatchTable,
    testing::Values(
        MatchCase{"worked sequence",
                  sequence({kDown, kDownRight, kRight}, {A}, 3, 10),
                  historyOf(kWorkedSequence),
                  true,
                  {{A, 1}}},
        MatchCase{"direction more recent than the press does not count",
                  sequence({kDown, kDownRight, kRight}, {A}, 3, 10),
                  historyOf(kRightAfterPress),
                  false,
                  {}},
        MatchCase{"elements out of order",
                  sequence({kRight, kDownRight, kDown}, {A}, 3, 10),
                  historyOf(kWorkedSequence),
                  false,
                  {}},
        MatchCase{
            "one frame cannot serve two elements", sequence({kDown, kDown}, {}, 3, 0), historyOf({kDown}), false, {}},
        MatchCase{"repeated element on two frames",
                  sequence({kDown, kDown}, {}, 3, 0),
                  historyOf({kDown, 0, kDown}),
                  true,
                  {}},
        MatchCase{
            "last frame inside the window", sequence({kDown}, {}, 3, 10), historyHolding(kDown, 12, 12), true, {}},
        MatchCase{
            "first frame past the window", sequence({kDown}, {}, 3, 10), historyHolding(kDown, 13, 13), false, {}},
        MatchCase{"press at the window's end leaves no room",
                  sequence({kDown}, {A}, 3, 0),
                  historyOf({kDown, kDown, A}),
                  false,
                  {}},
        MatchCase{"negative command window", sequence({kDown}, {}, 3, -5), historyHolding(kDown, 0, 119), false, {}},
        MatchCase{
            "neutral between two downs", sequence({kDown, 0, kDown}, {}, 5, 0), historyOf({kDown, A, kDown}), true, {}},
        MatchCase{"neutral needs a frame without directions",
                  sequence({kDown, 0, kDown}, {}, 5, 0),
                  historyOf({kDown, kLeft, kDown}),
                  false,
                  {}},
        MatchCase{"loose down accepts down-right",
                  sequence({CCommand::kLooseElement | kDown}, {}, 2, 0),
                  historyOf({kDownRight}),
                  true,
                  {}},
        MatchCase{"exact down refuses down-right", sequence({kDown}, {}, 2, 0), historyOf({kDownRight}), false, {}}));

// Histories hold kHistoryLength frames; windows reaching further are cut
// there, and a release that would lie beyond the history is not found.
INSTANTIATE_TEST_SUITE_P(
    LongWindows, CommandMatchTable,
    testing::Values(
        MatchCase{"release at the last index", buttons({A}, 120, true), historyHolding(A, 0, 118), true, {{A, 0}}},
        MatchCase{"no release inside the history", buttons({A}, 200, true), historyHolding(A, 1, 119), false, {}},
        MatchCase{"press at the last index, window longer",
                  buttons({A}, 500, false),
                  historyHolding(A, 119, 119),
                  true,
                  {{A, 119}}},
        MatchCase{"sequence at the last index", sequence({kUp}, {}, 100, 100), historyHolding(kUp, 119, 119), true, {}},
        MatchCase{"sequence missing from the whole history", sequence({kUp}, {}, 100, 100), historyOf({}), false, {}},
        MatchCase{"windows that overflow 32 bits",
                  sequence({kUp}, {A}, INT_MAX, INT_MAX),
                  historyOf({A, 0, 0, kUp}),
                  true,
                  {{A, 0}}}));

// One element checked against one history word, with the result the recogniser must give.
struct ElementCase {
  CCommand::commandType element;
  ButtonWord word;
  bool matches;
};

// From these cases: a neutral element 0 matches any word with no direction bits. An exact element
// needs all its direction bits and refuses a perpendicular one, but ignores the opposite one and
// any button bits; so down accepts down | up but not down | left. A loose element only needs its
// own bits, so the bare loose bit matches every word.
TEST(CommandElement, EveryKindOfElementAgainstWords) {
  constexpr CCommand::commandType L = CCommand::kLooseElement;
  const ElementCase cases[] = {
      {0, 0, true},
      {0, A | B, true},
      {0, kDown, false},
      {0, kLeft | A, false},
      {kDown, kDown, true},
      {kDown, kDown | A, true},
      {kDown, kDown | kUp, true},
      {kDown, kDownRight, false},
      {kDown, kDown | kLeft, false},
      {kUp, kUp | kRight, false},
      {kUp, kDown, false},
      {kRight, kRight, true},
      {kRight, kRight | kLeft, true},
      {kRight, kRight | kUp, false},
      {kLeft, kLeft | kDown, false},
      {kLeft, kRight, false},
      {kDownRight, kDownRight, true},
      {kDownRight, kDownRight | kLeft | kUp, true},
      {kDownRight, kRight, false},
      {kDown | kLeft, kDown, false},
      {kUp | kLeft, kUp | kLeft | A, true},
      {L | kDown, kDownRight, true},
      {L | kDown, kRight, false},
      {L | kRight, kRight | kUp | A, true},
      {L, 0, true},
      {L, 0xFFFFFFFF, true},
      {L | A, A, true},
      {L | A, 0, false},
  };
  for (const ElementCase& c : cases) {
    EXPECT_EQ(commandElementMatches(c.element, c.word), c.matches)
        << std::hex << "element 0x" << c.element << " word 0x" << c.word;
  }
}

// The first match against an existing {A, 4} keeps 4, since 4 is older than 2. The second, against
// an existing {A, 1}, replaces it with 2, and the entry for B stays.
TEST(CommandConsumption, KeepsTheOlderIndexOfTwoRecords) {
  const Preset press = buttons({A}, 5, false);
  const ButtonHistory pressedAt2 = historyHolding(A, 2, 2);
  ConsumedTable olderKept{{A, 4}};
  EXPECT_TRUE(matchCommand(press, pressedAt2, olderKept));
  EXPECT_EQ(olderKept, (ConsumedTable{{A, 4}}));
  ConsumedTable newerReplaced{{A, 1}, {B, 0}};
  EXPECT_TRUE(matchCommand(press, pressedAt2, newerReplaced));
  EXPECT_EQ(newerReplaced, (ConsumedTable{{A, 2}, {B, 0}}));
}

TEST(CommandConsumption, AFailedMatchUsesNothingUp) {
  ConsumedTable consumed{{B, 3}};
  // A is pressed at 0, but no down lies behind it. The match fails, and the table keeps only its
  // earlier entry.
  EXPECT_FALSE(matchCommand(sequence({kDown}, {A}, 5, 5), historyHolding(A, 0, 0), consumed));
  EXPECT_EQ(consumed, (ConsumedTable{{B, 3}}));
}

// Names are case-sensitive, and only players 0 and 1 are looked up. A name missing from the table
// never matches.
TEST(CommandByName, UnknownNamesEmptyTablesAndOtherPlayersNeverMatch) {
  CCommand table;
  EXPECT_FALSE(matchCommand("anything", table, 0, false));
  table.command_map["always"] = Preset{};
  EXPECT_FALSE(matchCommand("Always", table, 0, false));
  EXPECT_TRUE(matchCommand("always", table, 0, false));
  EXPECT_TRUE(matchCommand("always", table, 1, true));
  for (int player : {-1, 2, 3, INT_MIN}) EXPECT_FALSE(matchCommand("always", table, player, false)) << player;
}

}  // namespace
}  // namespace pitvane::engine
