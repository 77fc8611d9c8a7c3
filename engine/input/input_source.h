// Where the input manager reads the devices. The program reads the platform
// layer's pads and keyboard; tests give words and key states of their own.
#pragma once
#include <array>

#include "engine/input/button_word.h"

namespace pitvane::engine {

class InputSource {
 public:
  static constexpr int kKeyCount = 256;
  using KeyStates = std::array<char, kKeyCount>;  // by 8-bit scan code: 1 while down

  virtual ~InputSource() = default;

  // Starts key input with the default key bindings.
  virtual void initKeyInput() = 0;
  // Binds `padBit` of pad `inputType` (1 to 4) to the key with scan code `key`.
  virtual void bindKeyToPad(int inputType, ButtonWord padBit, int key) = 0;
  // The pad word of an input type: 1 to 4 a pad, + 0x1000 with its keys,
  // 0x1000 alone the keys bound to pad 1.
  virtual ButtonWord padState(int inputType) = 0;
  // A snapshot of all keys.
  virtual KeyStates keyboardState() = 0;
};

}  // namespace pitvane::engine
