// The input step and key mapping. Pad words come from the input source;
// with key sync on, the peer link supplies both players' words instead.
#include "engine/input/input.h"

#include "engine/input/platform_input_source.h"
#include "engine/process_exit.h"

namespace pitvane::engine {

namespace {

struct KeyBinding {
  int inputType;
  ButtonWord padBit;
  int key;  // 8-bit scan code
};

// Player 0 moves with the arrows (its buttons keep the platform's default
// keys); player 1 moves with the keypad and has six buttons on the keys
// right of the main letter block.
constexpr KeyBinding kBindings[] = {
    {1, kUp, 0xC8},   {1, kDown, 0xD0}, {1, kLeft, 0xCB},  {1, kRight, 0xCD}, {2, kUp, 0x48},
    {2, kDown, 0x50}, {2, kLeft, 0x4B}, {2, kRight, 0x4D}, {2, 0x10, 0x34},   {2, 0x20, 0x35},
    {2, 0x40, 0x2B},  {2, 0x80, 0x27},  {2, 0x100, 0x92},  {2, 0x200, 0x1B},
};

constexpr int kPadOne = 1;
constexpr int kWithKeys = 0x1000;

bool validPlayer(int player) { return player >= 0 && player < CInput::kPlayers; }

}  // namespace

// The platform source lives as long as the manager that reads it.
CInput& CInput::instance() {
  static PlatformInputSource source;
  static CInput input(source, networkInputLink());
  return input;
}

// Histories start full of zero words, so the recogniser always reads
// kHistoryLength frames, the first frame included.
CInput::CInput(InputSource& source, NetworkInputLink& link) : source_(source), link_(link) {
  for (int p = 0; p < kPlayers; ++p) {
    history[p] = makeEmptyHistory();
    mirroredHistory[p] = makeEmptyHistory();
  }
  source_.initKeyInput();
  for (const KeyBinding& b : kBindings) source_.bindKeyToPad(b.inputType, b.padBit, b.key);
}

// Esc is checked before anything is read, so it ends the process also while
// a network game is waiting for its peer.
void CInput::update() {
  applyConsumed();
  if (escapePressed()) endProcess(0);
  link_.ensureNetworkManager();
  std::array<ButtonWord, kPlayers> words{};
  if (!link_.lockstepWords(*this, words)) words = readLocalWords();
  push(words);
}

// A fresh snapshot of the keyboard: the lockstep wait asks again and again
// within one frame.
bool CInput::escapePressed() { return source_.keyboardState()[kEscapeKey] == 1; }

// Each entry is tested against the raw word, so a swap of two bits works
// whichever entry comes first.
ButtonWord CInput::remap(int player, ButtonWord raw) const {
  ButtonWord result = raw;
  for (const auto& [reported, physical] : keyConfig[player]) {
    if (raw & physical) result = (result & ~physical) | reported;
  }
  return result;
}

// The lowest set button bit: x & -x isolates it.
ButtonWord CInput::getInputSingle(int player, bool padOnly) {
  if (player < 0 || player > 3) return 0;
  int inputType = player + 1;
  if (!padOnly) inputType |= kWithKeys;
  ButtonWord buttons = source_.padState(inputType) & kButtons;
  return buttons & (~buttons + 1);
}

// Old words are remapped as they stand, already remapped once: scripts rely
// on a configuration change reaching the frames a command still looks at.
void CInput::setKeyConfig(int player, ButtonWord reported, ButtonWord physical) {
  if (!validPlayer(player)) return;
  keyConfig[player][reported] = physical;
  for (ButtonHistory* h : {&history[player], &mirroredHistory[player]}) {
    for (ButtonWord& word : *h) word = remap(player, word);
  }
}

// The bound keys are ORed in after the remap, as the keyboard player's
// own layout.
ButtonWord CInput::firstPadWord() { return remap(0, source_.padState(kPadOne)) | source_.padState(kWithKeys); }

// Every consumed press counts as held from its index on. One pass per
// player: the bits to add at each index accumulate towards the past, so
// many entries cost no more than a few.
void CInput::applyConsumed() {
  for (int p = 0; p < kPlayers; ++p) {
    if (consumed[p].empty()) continue;
    std::array<ButtonWord, kHistoryLength> startingAt{};
    for (const auto& [bits, index] : consumed[p]) {
      if (index >= 0 && index < kHistoryLength) startingAt[index] |= bits;
    }
    ButtonWord held = 0;
    for (int i = 0; i < kHistoryLength; ++i) {
      held |= startingAt[i];
      history[p][i] |= held;
      mirroredHistory[p][i] |= held;
    }
    consumed[p].clear();
  }
}

// Player 1 falls back to the second pad's keys only when its remapped pad
// shows nothing; those keys bypass the remap.
std::array<ButtonWord, CInput::kPlayers> CInput::readLocalWords() {
  ButtonWord second = remap(1, source_.padState(2));
  if (second == 0) second = source_.padState(2 | kWithKeys);
  return {firstPadWord(), second};
}

// Both histories advance together, so an index means the same frame in
// either.
void CInput::push(const std::array<ButtonWord, kPlayers>& words) {
  for (int p = 0; p < kPlayers; ++p) {
    history[p].push_front(words[p]);
    mirroredHistory[p].push_front(mirrorWord(words[p]));
  }
}

}  // namespace pitvane::engine
