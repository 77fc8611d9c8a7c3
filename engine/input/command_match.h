// The command recogniser: whether a command input has just been entered,
// read backwards from a player's button history. A match of a command uses
// up its button presses (recorded in `consumed`, applied by the next input
// step) so that one press completes a triggered command only once.
#pragma once
#include <string>

#include "engine/input/button_word.h"
#include "engine/input/command.h"

namespace pitvane::engine {

// Whether one direction element matches one history word.
bool commandElementMatches(CCommand::commandType element, ButtonWord word);

// The recogniser itself, a function of its arguments only: true when
// `preset` is found in `history` (index 0 = this frame); on success the
// preset's buttons are recorded in `consumed`. Nothing past the end of the
// history is read: a window longer than the history is cut at its end.
bool matchCommand(const CCommand::commandPreset& preset, const ButtonHistory& history, ConsumedTable& consumed);

// The command `name` of `table` on player 0 or 1's input, read from the
// mirrored history when `mirrored`. False for an unknown name or another
// player.
bool matchCommand(const std::string& name, const CCommand& table, int player, bool mirrored);

}  // namespace pitvane::engine
