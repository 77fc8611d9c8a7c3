#include "platform/input/keyboard.h"

namespace pitvane::platform::detail {

namespace {

// The keyboard's first repeat of a held key comes after a delay (660 ms by
// default under X, 250 to 600 ms on desktops). Where the display cannot say
// which keys were down as the focus came, Esc counts only this long after
// it came.
constexpr Uint32 kRefocusSettleMs = 1000;

}  // namespace

// The start is the focus coming to a window that never lost it: Esc's
// settling second, which is for a change of windows, does not apply.
void Keyboard::start(const std::optional<KeySet>& downOnDisplay) {
  down_.reset();
  focused_ = true;
  hadFocusBefore_ = false;
  refocusedAt_ = 0;
  displayKnows_ = downOnDisplay.has_value();
  heldOver_ = downOnDisplay.value_or(KeySet());
}

// A release ends a hold; a press of a held-over key changes nothing. An
// Esc from elsewhere becomes held over itself, so its repeats stay ignored
// once the settling second has passed.
void Keyboard::key(const SDL_KeyboardEvent& event) {
  SDL_Scancode code = event.keysym.scancode;
  if (code <= 0 || code >= SDL_NUM_SCANCODES) return;
  if (event.type != SDL_KEYDOWN) {
    down_.reset(code);
    heldOver_.reset(code);
    return;
  }
  if (heldOver_[code]) return;
  if (code == SDL_SCANCODE_ESCAPE && !down_[code] && escapeFromElsewhere(event.timestamp)) {
    heldOver_.set(code);
    return;
  }
  down_.set(code);
}

// Keys released while another window has the focus would stay down.
void Keyboard::focusLost() {
  down_.reset();
  focused_ = false;
  hadFocusBefore_ = true;
}

// The display's answer replaces the held-over keys: one held then and let
// go while elsewhere is free again. Without an answer they stay as they were.
void Keyboard::focusGained(Uint32 timestamp, const std::optional<KeySet>& downOnDisplay) {
  focused_ = true;
  refocusedAt_ = timestamp;
  displayKnows_ = downOnDisplay.has_value();
  if (downOnDisplay) heldOver_ = *downOnDisplay;
}

// An Esc pressed while the window lacks the focus is always from elsewhere;
// with the focus, the display's answer decided already, else the settling
// second after a change of windows.
bool Keyboard::escapeFromElsewhere(Uint32 timestamp) const {
  if (!focused_) return true;
  if (displayKnows_) return false;
  return hadFocusBefore_ && timestamp - refocusedAt_ < kRefocusSettleMs;
}

}  // namespace pitvane::platform::detail
