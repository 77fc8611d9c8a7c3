// Placeholder input step: the keyboard snapshot and Esc.
#include "engine/input/input.h"

#include "engine/process_exit.h"
#include "platform/input.h"

CInput& CInput::instance() {
  static CInput input;
  return input;
}

// Esc is scan code 1, as on the keyboards the key codes come from.
void CInput::update() {
  char keys[256] = {};
  pitvane::platform::getKeyboardState(keys);
  if (keys[1]) pitvane::engine::endProcess(0);
}
