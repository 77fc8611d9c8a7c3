// The input source of the running program: the platform layer's keyboard
// and pads.
#pragma once
#include "engine/input/input_source.h"

namespace pitvane::engine {

class PlatformInputSource final : public InputSource {
 public:
  void initKeyInput() override;
  void bindKeyToPad(int inputType, ButtonWord padBit, int key) override;
  ButtonWord padState(int inputType) override;
  KeyStates keyboardState() override;
};

}  // namespace pitvane::engine
