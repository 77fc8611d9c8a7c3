// The input manager: once per frame it reads both players' pads and keys
// into one button word each and keeps the last kHistoryLength words of each
// player twice, as read and mirrored (left and right exchanged) for actors
// that face the other way.
//
// Invariants: every history holds exactly kHistoryLength words, newest at
// index 0 (during a frame, after update, index 0 is this frame's word);
// `consumed` is empty between frames (filled by the command recogniser,
// applied and emptied by the next update); `keyConfig` only grows.
#pragma once
#include <array>
#include <map>

#include "engine/input/button_word.h"
#include "engine/input/input_source.h"
#include "engine/input/network_link.h"
#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CInput {
 public:
  using buttonType = ButtonWord;
  static constexpr int kPlayers = 2;
  static constexpr int kEscapeKey = 0x01;

  // The program's input manager, reading the platform layer; created on
  // first use (the first frame, the command recogniser or a script).
  static CInput& instance();
  // The script class `CInput` (methods getInputSingle and setKeyConfig).
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // input_binding.cpp

  // Starts key input on `source` and binds the keys both players use.
  CInput(InputSource& source, NetworkInputLink& link);
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;

  // The frame's input step. Ends the process (code 0) while Esc is down.
  void update();

  // `raw` as player `player` configured it: each entry (reported ->
  // physical) whose physical bits the raw word has replaces them by the
  // reported bits. Entries are tested against the raw word, in ascending
  // order of the reported bits.
  ButtonWord remap(int player, ButtonWord raw) const;

  // The lowest button (never a direction) pressed on pad player + 1, with
  // the keys bound to it unless `padOnly`; 0 for none or a player outside
  // 0 to 3. Reads the devices directly.
  ButtonWord getInputSingle(int player, bool padOnly);

  // Reports `physical` bits of player 0 or 1 as `reported` from now on,
  // including the words already in that player's histories. Other players
  // are ignored.
  void setKeyConfig(int player, ButtonWord reported, ButtonWord physical);

  // The first pad and the keys bound to it, through player 0's key
  // configuration: the word a lockstep side sends, whichever player it is.
  ButtonWord firstPadWord();
  // Esc is down in the keyboard snapshot taken now.
  bool escapePressed();

  std::array<ButtonHistory, kPlayers> history;
  std::array<ButtonHistory, kPlayers> mirroredHistory;
  std::array<ConsumedTable, kPlayers> consumed;
  std::array<std::map<ButtonWord, ButtonWord>, kPlayers> keyConfig;  // reported -> physical

 private:
  void applyConsumed();
  std::array<ButtonWord, kPlayers> readLocalWords();
  void push(const std::array<ButtonWord, kPlayers>& words);

  InputSource& source_;
  NetworkInputLink& link_;
};

}  // namespace pitvane::engine
