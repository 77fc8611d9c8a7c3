// Keyboard snapshot, key-to-pad bindings and pad state words.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "layer_fixture.h"
#include "platform/input/input.h"
#include "platform/input/keytable.h"

namespace pv = pitvane::platform;

namespace {

void key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  SDL_PushEvent(&e);
  pv::processMessages();
}

}  // namespace

TEST(KeyTable, ScanCodesMapByPosition) {
  struct Case {
    int key;
    SDL_Scancode sdl;
  } cases[] = {
      {0x01, SDL_SCANCODE_ESCAPE},    {0xC8, SDL_SCANCODE_UP},         {0xD0, SDL_SCANCODE_DOWN},
      {0xCB, SDL_SCANCODE_LEFT},      {0xCD, SDL_SCANCODE_RIGHT},      {0x48, SDL_SCANCODE_KP_8},
      {0x50, SDL_SCANCODE_KP_2},      {0x4B, SDL_SCANCODE_KP_4},       {0x4D, SDL_SCANCODE_KP_6},
      {0x34, SDL_SCANCODE_PERIOD},    {0x35, SDL_SCANCODE_SLASH},      {0x2B, SDL_SCANCODE_BACKSLASH},
      {0x27, SDL_SCANCODE_SEMICOLON}, {0x92, SDL_SCANCODE_APOSTROPHE}, {0x1B, SDL_SCANCODE_RIGHTBRACKET},
      {0x2C, SDL_SCANCODE_Z},         {0x1E, SDL_SCANCODE_A},          {0x39, SDL_SCANCODE_SPACE},
      {0x1C, SDL_SCANCODE_RETURN},    {0x3B, SDL_SCANCODE_F1},         {0x58, SDL_SCANCODE_F12},
  };
  for (const Case& c : cases) EXPECT_EQ(pv::sdlScancodeForKey(c.key), c.sdl) << std::hex << c.key;
  for (int unmapped : {0x00, 0xFF, -1, 256}) EXPECT_EQ(pv::sdlScancodeForKey(unmapped), 0) << unmapped;
}

class Input : public pvtest::LayerTest {};

TEST_F(Input, KeyboardSnapshot) {
  ASSERT_EQ(pv::initKeyInput(), 0);
  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_LEFT, true);
  char keys[256];
  ASSERT_EQ(pv::getKeyboardState(keys), 0);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(keys[k], (k == 0x01 || k == 0xCB) ? 1 : 0) << k;
  key(SDL_SCANCODE_ESCAPE, false);
  pv::getKeyboardState(keys);
  EXPECT_EQ(keys[0x01], 0);
  EXPECT_EQ(pv::getKeyboardState(nullptr), -1);
}

TEST_F(Input, EngineBindingsAndPadWords) {
  pv::initKeyInput();
  // The engine's fourteen bindings.
  const int table[14][3] = {{1, 0x8, 0xC8},  {1, 0x1, 0xD0},  {1, 0x2, 0xCB},   {1, 0x4, 0xCD},  {2, 0x8, 0x48},
                            {2, 0x1, 0x50},  {2, 0x2, 0x4B},  {2, 0x4, 0x4D},   {2, 0x10, 0x34}, {2, 0x20, 0x35},
                            {2, 0x40, 0x2B}, {2, 0x80, 0x27}, {2, 0x100, 0x92}, {2, 0x200, 0x1B}};
  for (const auto& b : table) ASSERT_EQ(pv::bindKeyToPad(b[0], b[1], b[2], -1, -1, -1), 0);

  struct Case {
    std::vector<SDL_Scancode> held;
    int type;
    int word;
  } cases[] = {
      {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, 0x1000, 0xA},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT}, 0x1001, 0xA},
      {{SDL_SCANCODE_UP}, 1, 0},                                 // pad only: no controller here
      {{SDL_SCANCODE_Z, SDL_SCANCODE_D}, 0x1000, 0x10 | 0x200},  // default buttons of pad 1
      {{SDL_SCANCODE_KP_8, SDL_SCANCODE_PERIOD, SDL_SCANCODE_APOSTROPHE}, 0x1002, 0x8 | 0x10 | 0x100},
      {{SDL_SCANCODE_KP_8}, 0x1000, 0},  // a pad-2 key is not pad 1's
      {{SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH}, 0x1002, 0x200 | 0x40},
      {{SDL_SCANCODE_UP}, 0x1005, 0},  // no such pad
  };
  for (const Case& c : cases) {
    for (SDL_Scancode s : c.held) key(s, true);
    EXPECT_EQ(pv::getPadState(c.type), c.word) << std::hex << c.type << " " << c.word;
    for (SDL_Scancode s : c.held) key(s, false);
  }
}

TEST_F(Input, RebindingReplacesAndUnbinds) {
  pv::initKeyInput();
  ASSERT_EQ(pv::bindKeyToPad(1, 0x10, 0x39, 0x1C, -1, -1), 0);  // button 1: space or return
  key(SDL_SCANCODE_Z, true);
  EXPECT_EQ(pv::getPadState(0x1001), 0);
  key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(pv::getPadState(0x1001), 0x10);
  ASSERT_EQ(pv::bindKeyToPad(1, 0x10, -1, -1, -1, -1), 0);
  EXPECT_EQ(pv::getPadState(0x1001), 0);
  key(SDL_SCANCODE_RETURN, false);
  key(SDL_SCANCODE_Z, false);
  EXPECT_EQ(pv::bindKeyToPad(0, 0x10, 1), -1);
  EXPECT_EQ(pv::bindKeyToPad(5, 0x10, 1), -1);
}

TEST_F(Input, FocusLossReleasesKeys) {
  pv::initKeyInput();
  key(SDL_SCANCODE_LEFT, true);
  EXPECT_EQ(pv::getPadState(0x1000), 0x2);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  pv::processMessages();
  EXPECT_EQ(pv::getPadState(0x1000), 0);
}

namespace {

// Window focus and Esc, each event queued with its own time (SDL_PushEvent
// would stamp it now), and Esc as the keyboard snapshot then reads it. The
// dummy video driver's display cannot say which keys are down.
struct FocusStep {
  enum { kFocusLost, kFocusGained, kEscDown, kEscUp } what;
  Uint32 at;
  char escapeAfter;
};

void playFocusSteps(std::initializer_list<FocusStep> steps) {
  for (const FocusStep& step : steps) {
    SDL_Event e{};
    if (step.what == FocusStep::kFocusLost || step.what == FocusStep::kFocusGained) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = step.what == FocusStep::kFocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    } else {
      e.type = step.what == FocusStep::kEscDown ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = step.what == FocusStep::kEscDown ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    }
    e.common.timestamp = step.at;
    SDL_PeepEvents(&e, 1, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    pv::processMessages();
    char keys[256];
    pv::getKeyboardState(keys);
    EXPECT_EQ(keys[0x01], step.escapeAfter) << "after the step at " << step.at;
  }
}

}  // namespace

// An Esc that ends one program while its window has the focus is often still
// down when the focus passes to another window, and the keyboard's repeats
// then reach that window as a fresh press. Where the display cannot say
// which keys were down as the focus came, the first second after it counts
// as held over. (Where it can, tests/platform/test_keyboard.cpp.)
TEST_F(Input, EscHeldOverFromAnotherWindowIsNotAPress) {
  pv::initKeyInput();
  using Step = FocusStep;
  playFocusSteps({
      {Step::kEscDown, 100, 1},  // a window that never lost the focus: a press
      {Step::kEscUp, 150, 0},
      {Step::kFocusLost, 200, 0},
      {Step::kEscDown, 900, 0},  // repeats reaching a window without the focus
      {Step::kEscUp, 950, 0},
      {Step::kFocusGained, 1000, 0},
      {Step::kEscDown, 1650, 0},  // the first repeat, 650 ms after the focus came
      {Step::kEscDown, 1690, 0},
      {Step::kFocusGained, 1700, 0},
      {Step::kEscDown, 2800, 0},  // held over: ignored until released
      {Step::kEscUp, 2850, 0},
      {Step::kEscDown, 2900, 1},  // a press of its own, past the settling second
      {Step::kEscUp, 2950, 0},
      {Step::kFocusLost, 3000, 0},
      {Step::kFocusGained, 3100, 0},
  });
  // Other keys are read as always.
  key(SDL_SCANCODE_LEFT, true);
  EXPECT_EQ(pv::getPadState(0x1000), 0x2);
}
