// Thin forwarding to the platform layer; its failures (a bad pad number)
// are reported there and change nothing here.
#include "engine/input/platform_input_source.h"

#include "platform/input/input.h"

namespace pitvane::engine {

// The platform layer starts with its default bindings, which give both pads
// their buttons; the bindings the input manager makes replace bit by bit.
void PlatformInputSource::initKeyInput() { platform::initKeyInput(); }

// One key per bit is all the input manager binds.
void PlatformInputSource::bindKeyToPad(int inputType, ButtonWord padBit, int key) {
  platform::bindKeyToPad(inputType, static_cast<int>(padBit), key, -1, -1, -1);
}

// The platform hands words over as int; the bits are what matter.
ButtonWord PlatformInputSource::padState(int inputType) {
  return static_cast<ButtonWord>(platform::getPadState(inputType));
}

// A fresh snapshot each time: the frame's message pump has just run.
InputSource::KeyStates PlatformInputSource::keyboardState() {
  KeyStates keys{};
  platform::getKeyboardState(keys.data());
  return keys;
}

}  // namespace pitvane::engine
