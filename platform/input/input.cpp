/*
 * Keeps keyboard state fed from SDL events and pads opened through SDL's joystick API, and answers
 * pad and keyboard queries from them. A pad's state is a 32-bit word: joystick directions in bits
 * 0 to 3 and buttons from bit 4, ORed with the bits whose bound engine key codes are down.
 * startInput opens the joysticks and seeds the keyboard. handleInputEvent reopens pads when a
 * device comes or goes, and afterInputEvents releases keys whose release SDL missed.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/input/display_keys.h"
#include "platform/input/keyboard.h"
#include "platform/input/keytable.h"
#include "platform/lifecycle.h"

namespace pitvane::platform {

namespace {

constexpr int kPads = 4;
constexpr int kBits = 32;
constexpr int kKeysPerBit = 4;

struct InputState {
  detail::Keyboard keyboard;  // kept from events, so tests can feed them
  // bindings[pad][bit] = up to four scan codes, -1 for none
  std::array<std::array<std::array<int, kKeysPerBit>, kBits>, kPads> bindings{};
  std::vector<SDL_Joystick*> joysticks;  // pad n is joysticks[n - 1]
};

InputState& state() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static InputState& s = *new InputState;
  return s;
}

// Only a single-bit value has an index: 0x10 gives 4, while zero or several bits give -1. Every
// caller passes 1u << i, so -1 never reaches the bindings array.
int bitIndex(unsigned bit) {
  for (int i = 0; i < kBits; ++i) {
    if (bit == 1u << i) return i;
  }
  return -1;
}

void bind(InputState& s, int pad, unsigned bit, std::array<int, kKeysPerBit> keys) {
  s.bindings[pad - 1][bitIndex(bit)] = keys;
}

void setDefaultBindings(InputState& s) {
  for (auto& pad : s.bindings) {
    for (auto& keys : pad) keys.fill(-1);
  }
  // Pad 1 gets twelve bits and pad 2 ten, one key each in bit order, with the first entry on bit
  // 0. Every other bit stays unbound at -1.
  const int pad1[] = {0xD0, 0xCB, 0xCD, 0xC8, 0x2C, 0x2D, 0x2E, 0x1E, 0x1F, 0x20, 0x10, 0x11};
  const int pad2[] = {0x50, 0x4B, 0x4D, 0x48, 0x34, 0x35, 0x2B, 0x27, 0x92, 0x1B};
  for (int i = 0; i < static_cast<int>(std::size(pad1)); ++i) bind(s, 1, 1u << i, {pad1[i], -1, -1, -1});
  for (int i = 0; i < static_cast<int>(std::size(pad2)); ++i) bind(s, 2, 1u << i, {pad2[i], -1, -1, -1});
}

bool keyDown(const InputState& s, int keyCode) { return s.keyboard.down(sdlScancodeForKey(keyCode)); }

unsigned joystickWord(SDL_Joystick* js) {
  unsigned word = 0;
  // Buttons fill bits 4 upward, so at most 28 fit: button 0 sets 0x10 and button 3 sets 0x80.
  int buttons = std::min(SDL_JoystickNumButtons(js), kBits - 4);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(js, b)) word |= 0x10u << b;
  }
  if (SDL_JoystickNumHats(js) > 0) {
    Uint8 hat = SDL_JoystickGetHat(js, 0);
    if (hat & SDL_HAT_DOWN) word |= 0x1;
    if (hat & SDL_HAT_LEFT) word |= 0x2;
    if (hat & SDL_HAT_RIGHT) word |= 0x4;
    if (hat & SDL_HAT_UP) word |= 0x8;
  }
  if (SDL_JoystickNumAxes(js) >= 2) {
    // An axis counts as pressed past half its range (16384 of 32767) and sets the same direction
    // bits as the hat, so stick and hat add together.
    constexpr int kHalf = 16384;
    int x = SDL_JoystickGetAxis(js, 0), y = SDL_JoystickGetAxis(js, 1);
    if (y > kHalf) word |= 0x1;
    if (x < -kHalf) word |= 0x2;
    if (x > kHalf) word |= 0x4;
    if (y < -kHalf) word |= 0x8;
  }
  return word;
}

void closeJoysticks(InputState& s) {
  for (SDL_Joystick* js : s.joysticks) SDL_JoystickClose(js);
  s.joysticks.clear();
}

// Pads are numbered in the order SDL lists the devices, re-read whenever one
// comes or goes.
void openJoysticks(InputState& s) {
  closeJoysticks(s);
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  // At most four devices are opened. One that fails to open is skipped, and the devices after it
  // take its pad number.
  for (int i = 0; i < SDL_NumJoysticks() && static_cast<int>(s.joysticks.size()) < kPads; ++i) {
    if (SDL_Joystick* js = SDL_JoystickOpen(i)) s.joysticks.push_back(js);
  }
}

}  // namespace

namespace detail {
void startInput() {
  InputState& s = state();
  SDL_InitSubSystem(SDL_INIT_JOYSTICK);  // no joystick support simply means no pads
  initKeyInput();
  // Seeded with the keys the display server reports down, or with none where it cannot be asked.
  s.keyboard.start(keysDownOnDisplay());
  openJoysticks(s);
}

void stopInput() {
  closeJoysticks(state());
  closeDisplayKeys();
  state().keyboard.releaseAll();
}

void handleInputEvent(const SDL_Event& event) {
  InputState& s = state();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      s.keyboard.key(event.key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        s.keyboard.focusLost();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // The display is asked again on each focus gain, since keys may have gone down while
        // another window had the focus.
        s.keyboard.focusGained(event.window.timestamp, keysDownOnDisplay());
      }
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      openJoysticks(s);
      break;
    default:
      break;
  }
}

// Once per pump, and only while a key is held over: one round trip to the
// display, for the releases SDL drops (a key it never saw go down).
void afterInputEvents() {
  Keyboard& keyboard = state().keyboard;
  if (!keyboard.awaitsReleases()) return;
  if (std::optional<KeySet> down = keysDownOnDisplay()) keyboard.releasedOnDisplay(*down);
}
}  // namespace detail

int initKeyInput() {
  InputState& s = state();
  s.keyboard.releaseAll();
  setDefaultBindings(s);
  return 0;
}

int bindKeyToPad(int inputType, int padBit, int key1, int key2, int key3, int key4) {
  // Pads run 1 to 4, and an empty mask would bind nothing. Every set bit of padBit gets the same
  // four keys in place of its earlier ones: 0x3 binds bits 0 and 1.
  if (inputType < 1 || inputType > kPads || padBit == 0) {
    return detail::fail(-1, "key binding: bad pad " + std::to_string(inputType) + " or bit " + std::to_string(padBit));
  }
  for (int i = 0; i < kBits; ++i) {
    if (static_cast<unsigned>(padBit) & (1u << i)) bind(state(), inputType, 1u << i, {key1, key2, key3, key4});
  }
  return 0;
}

int getPadState(int inputType) {
  const InputState& s = state();
  // The low 12 bits pick the pad, 0x1000 adds its key bindings, and any higher bit makes the
  // answer 0. 0x1000 alone reads pad 1's keys but no joystick, since the joystick needs a nonzero
  // pad field: 0x1001 gives both.
  int pad = inputType & 0xFFF;
  bool withKeys = inputType & 0x1000;
  if (pad == 0 && withKeys) pad = 1;
  if (pad < 1 || pad > kPads || (inputType & ~0x1FFF)) return 0;
  unsigned word = 0;
  if ((inputType & 0xFFF) != 0 && pad <= static_cast<int>(s.joysticks.size())) {
    word |= joystickWord(s.joysticks[pad - 1]);
  }
  if (withKeys) {
    for (int bit = 0; bit < kBits; ++bit) {
      for (int key : s.bindings[pad - 1][bit]) {
        // A negative entry is an empty slot of the four.
        if (key >= 0 && keyDown(s, key)) word |= 1u << bit;
      }
    }
  }
  return static_cast<int>(word);
}

// Indexed by engine key code 0 to 255, each 1 while its key is down.
int getKeyboardState(char keys[256]) {
  if (!keys) return detail::fail(-1, "keyboard state: no buffer");
  const InputState& s = state();
  for (int k = 0; k < 256; ++k) keys[k] = keyDown(s, k) ? 1 : 0;
  return 0;
}

}  // namespace pitvane::platform
