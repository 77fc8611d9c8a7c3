// Test doubles for the input manager: a device source whose pad words and
// keys the test sets frame by frame, a peer link that can play lockstep
// words, and histories written out index by index.
#pragma once
#include <array>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "engine/input/button_word.h"
#include "engine/input/input_source.h"
#include "engine/input/network_link.h"

namespace pitvane::engine::test {

// The pad bits of three buttons, as the tests press them.
constexpr ButtonWord A = 0x10, B = 0x20, C = 0x40;

struct Binding {
  int inputType;
  ButtonWord padBit;
  int key;
  bool operator==(const Binding&) const = default;
};

class FakeInputSource : public InputSource {
 public:
  void initKeyInput() override {
    ++initCalls;
    bindings.clear();
  }
  void bindKeyToPad(int inputType, ButtonWord padBit, int key) override {
    bindings.push_back({inputType, padBit, key});
  }
  ButtonWord padState(int inputType) override {
    auto it = pads.find(inputType);
    return it == pads.end() ? 0 : it->second;
  }
  KeyStates keyboardState() override { return keys; }

  // Sets the words of this frame; input types not given read 0.
  void setPads(std::initializer_list<std::pair<const int, ButtonWord>> words) { pads = words; }

  int initCalls = 0;
  std::vector<Binding> bindings;
  std::map<int, ButtonWord> pads;
  KeyStates keys{};
};

class FakeNetworkLink : public NetworkInputLink {
 public:
  void ensureNetworkManager() override { ++ensureCalls; }
  bool lockstepWords(CInput&, std::array<ButtonWord, 2>& words) override {
    ++lockstepCalls;
    if (!synchronised) return false;
    words = playedWords;
    return true;
  }

  int ensureCalls = 0;
  int lockstepCalls = 0;
  bool synchronised = false;
  std::array<ButtonWord, 2> playedWords{};
};

// A full history whose first words (index 0 = this frame) are `words`.
inline ButtonHistory historyOf(const std::vector<ButtonWord>& words) {
  ButtonHistory h = makeEmptyHistory();
  for (std::size_t i = 0; i < words.size() && i < h.size(); ++i) h[i] = words[i];
  return h;
}

// A full history holding `word` at indices [from, to] and 0 elsewhere.
inline ButtonHistory historyHolding(ButtonWord word, int from, int to) {
  ButtonHistory h = makeEmptyHistory();
  for (int i = from; i <= to && i < kHistoryLength; ++i) h[i] = word;
  return h;
}

}  // namespace pitvane::engine::test
