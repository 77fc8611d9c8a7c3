// The keys a game reads as down around a change of windows: keys held over
// from another window, as the display reports them, and the keysyms it
// names them by.
#include <X11/keysym.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "layer_fixture.h"
#include "platform/input/keyboard.h"
#include "platform/input/x11_keysyms.h"

namespace pvd = pitvane::platform::detail;

namespace {

pvd::KeySet keysOf(std::initializer_list<SDL_Scancode> keys) {
  pvd::KeySet set;
  for (SDL_Scancode key : keys) set.set(key);
  return set;
}

// One thing that happens to the keyboard, with the keys the game must read
// as down after it.
struct KeyboardStep {
  enum Kind { kStart, kFocusLost, kFocusGained, kPress, kRelease, kDisplayAsked } kind;
  Uint32 at = 0;
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;  // the key pressed or released
  std::optional<pvd::KeySet> display = {};  // the display's answer, where asked
  std::vector<SDL_Scancode> downAfter = {};
};

void playKeyboardSteps(pvd::Keyboard& keyboard, const std::vector<KeyboardStep>& steps, const char* what) {
  for (const KeyboardStep& step : steps) {
    switch (step.kind) {
      case KeyboardStep::kStart:
        keyboard.start(step.display);
        break;
      case KeyboardStep::kFocusLost:
        keyboard.focusLost();
        break;
      case KeyboardStep::kFocusGained:
        keyboard.focusGained(step.at, step.display);
        break;
      case KeyboardStep::kPress:
      case KeyboardStep::kRelease: {
        SDL_KeyboardEvent event{};
        event.type = step.kind == KeyboardStep::kPress ? SDL_KEYDOWN : SDL_KEYUP;
        event.state = step.kind == KeyboardStep::kPress ? SDL_PRESSED : SDL_RELEASED;
        event.timestamp = step.at;
        event.keysym.scancode = step.key;
        keyboard.key(event);
        break;
      }
      case KeyboardStep::kDisplayAsked:
        ASSERT_TRUE(keyboard.awaitsReleases()) << what << ", at " << step.at;
        keyboard.releasedOnDisplay(*step.display);
        break;
    }
    for (int code = 1; code < SDL_NUM_SCANCODES; ++code) {
      bool expected = false;
      for (SDL_Scancode key : step.downAfter) expected = expected || key == code;
      EXPECT_EQ(keyboard.down(code), expected)
          << what << ": " << SDL_GetScancodeName(SDL_Scancode(code)) << " at " << step.at;
    }
  }
}

}  // namespace

// Whatever key was down as the focus came was pressed for another window:
// its repeats (which SDL reports as presses) do not count until it has been
// released and pressed again, as a key held over from the stage needs a
// fresh press on the title. A key pressed after the focus came counts at
// once.
TEST(Keyboard, EveryKeyDownAsTheFocusCameIsHeldOver) {
  using Step = KeyboardStep;
  for (SDL_Scancode key : {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_8,
                           SDL_SCANCODE_LSHIFT, SDL_SCANCODE_ESCAPE}) {
    pvd::Keyboard keyboard;
    SDL_Scancode other = SDL_SCANCODE_RIGHT;
    playKeyboardSteps(keyboard,
                      {
                          {Step::kStart, 0, {}, keysOf({})},
                          {Step::kPress, 100, key, {}, {key}},  // the window's own press
                          {Step::kFocusLost, 200, {}, {}, {}},
                          {Step::kFocusGained, 300, {}, keysOf({key})},
                          {Step::kPress, 960, key},  // the first repeat
                          {Step::kPress, 1000, key},
                          {Step::kPress, 1010, other, {}, {other}},  // a new press counts at once
                          {Step::kRelease, 1020, other},
                          {Step::kRelease, 1100, key},
                          {Step::kPress, 1200, key, {}, {key}},  // pressed again: counts
                          {Step::kRelease, 1300, key},
                      },
                      SDL_GetScancodeName(key));
  }
}

// The display's answer at the start and at each focus stands for the keys
// held over then; a key let go before its first repeat reached the window
// gives SDL no release to report, and the display, asked again, tells it.
TEST(Keyboard, HeldOverKeysEndWithTheirRelease) {
  using Step = KeyboardStep;
  struct Case {
    const char* what;
    std::vector<KeyboardStep> steps;
  } cases[] = {
      {"down as the program started",
       {
           {Step::kStart, 0, {}, keysOf({SDL_SCANCODE_Z})},
           {Step::kPress, 600, SDL_SCANCODE_Z},
           {Step::kRelease, 700, SDL_SCANCODE_Z},
           {Step::kPress, 800, SDL_SCANCODE_Z, {}, {SDL_SCANCODE_Z}},
       }},
      {"let go before its first repeat",
       {
           {Step::kStart, 0, {}, keysOf({})},
           {Step::kFocusLost, 100},
           {Step::kFocusGained, 200, {}, keysOf({SDL_SCANCODE_Z, SDL_SCANCODE_X})},
           {Step::kDisplayAsked, 250, {}, keysOf({SDL_SCANCODE_X})},
           {Step::kPress, 260, SDL_SCANCODE_Z, {}, {SDL_SCANCODE_Z}},
           {Step::kPress, 270, SDL_SCANCODE_X, {}, {SDL_SCANCODE_Z}},
       }},
      {"let go while another window had the focus",
       {
           {Step::kStart, 0, {}, keysOf({})},
           {Step::kFocusLost, 100},
           {Step::kFocusGained, 200, {}, keysOf({SDL_SCANCODE_Z})},
           {Step::kFocusLost, 300},
           {Step::kFocusGained, 400, {}, keysOf({})},
           {Step::kPress, 410, SDL_SCANCODE_Z, {}, {SDL_SCANCODE_Z}},
       }},
      // Where the display cannot say, keys other than Esc are read as they
      // come (Esc's own rule is in tests/platform/test_input.cpp).
      {"no display to ask",
       {
           {Step::kStart, 0},
           {Step::kFocusLost, 100},
           {Step::kFocusGained, 200},
           {Step::kPress, 210, SDL_SCANCODE_Z, {}, {SDL_SCANCODE_Z}},
       }},
  };
  for (const Case& c : cases) {
    pvd::Keyboard keyboard;
    playKeyboardSteps(keyboard, c.steps, c.what);
  }
}

// Where the display says which keys are down as the focus comes, only an
// Esc that was down then is held over; a new press counts at once, however
// soon after the focus it comes.
TEST(Keyboard, OnlyAnEscDownAsTheFocusCameIsHeldOver) {
  using Step = KeyboardStep;
  pvd::Keyboard keyboard;
  SDL_Scancode esc = SDL_SCANCODE_ESCAPE;
  pvd::KeySet none, escDown = keysOf({esc});
  playKeyboardSteps(keyboard,
                    {
                        {Step::kStart, 0, {}, none},
                        {Step::kFocusLost, 100},
                        {Step::kFocusGained, 200, {}, none},
                        {Step::kPress, 210, esc, {}, {esc}},  // a new press, 10 ms after the focus came
                        {Step::kRelease, 260, esc},
                        {Step::kFocusLost, 300},
                        {Step::kFocusGained, 400, {}, escDown},
                        {Step::kPress, 410, esc},  // its repeats: held over
                        {Step::kPress, 450, esc},
                        {Step::kRelease, 500, esc},
                        {Step::kPress, 520, esc, {}, {esc}},  // pressed again: counts
                        {Step::kRelease, 560, esc},
                        {Step::kFocusLost, 600},
                        {Step::kFocusGained, 700, {}, escDown},
                        {Step::kFocusLost, 800},  // released while elsewhere
                        {Step::kFocusGained, 900, {}, none},
                        {Step::kPress, 910, esc, {}, {esc}},
                    },
                    "Esc");
}

class KeysymNames : public pvtest::LayerTest {};

// A character key is where SDL's keymap (the US layout under the dummy
// driver) puts its character; the others go by their symbols.
TEST_F(KeysymNames, NameTheKeysSdlReports) {
  struct Case {
    unsigned long keysym;
    SDL_Scancode scancode;
  } cases[] = {
      {XK_z, SDL_SCANCODE_Z},
      {XK_x, SDL_SCANCODE_X},
      {XK_1, SDL_SCANCODE_1},
      {XK_period, SDL_SCANCODE_PERIOD},
      {XK_space, SDL_SCANCODE_SPACE},
      {0x01000000 + 'c', SDL_SCANCODE_C},
      {XK_Escape, SDL_SCANCODE_ESCAPE},
      {XK_Return, SDL_SCANCODE_RETURN},
      {XK_Left, SDL_SCANCODE_LEFT},
      {XK_Down, SDL_SCANCODE_DOWN},
      {XK_KP_Up, SDL_SCANCODE_KP_8},
      {XK_KP_8, SDL_SCANCODE_KP_8},
      {XK_Shift_L, SDL_SCANCODE_LSHIFT},
      {XK_ISO_Level3_Shift, SDL_SCANCODE_RALT},
      {XK_F12, SDL_SCANCODE_F12},
      {XK_Cyrillic_ze, SDL_SCANCODE_UNKNOWN},  // no key of this keymap types it
      {XK_VoidSymbol, SDL_SCANCODE_UNKNOWN},
      {0, SDL_SCANCODE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(pvd::scancodeForKeysym(c.keysym), c.scancode) << std::hex << c.keysym;
}
