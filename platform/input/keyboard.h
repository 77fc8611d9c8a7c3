// Inside the layer: the keys a game reads as down, kept from SDL's key
// events, and the keys held over from another window, which do not count.
//
// The keyboard repeats a held key to whichever window has the focus, so a
// key pressed for one window acts on the next: the Esc that ended one copy
// of a game ended the next one too, and a Z held as the focus came started
// its title's game. SDL 2 cannot tell such a key from a new press under X11:
// as the focus comes it looks only at the modifier keys, and the held key's
// first repeat arrives as a press with no repeat flag. So where the display
// can say which keys are down (display_keys.h), any key down as the focus
// came, or as the program started, is held over: ignored until it is
// released, while a new press counts at once. A release SDL never reports
// (the key let go before its first repeat reached this window) is seen by
// asking the display again. Where the display cannot say (another video
// driver), only Esc has a rule: pressed while the window lacks the focus,
// or in the first second after the focus came back, it is held over.
#pragma once
#include <SDL.h>

#include <optional>

#include "platform/input/display_keys.h"

namespace pitvane::platform::detail {

class Keyboard {
 public:
  // The window opens with the focus; the keys the display holds down now
  // were pressed before the game began.
  void start(const std::optional<KeySet>& downOnDisplay);
  void key(const SDL_KeyboardEvent& event);
  void focusLost();
  void focusGained(Uint32 timestamp, const std::optional<KeySet>& downOnDisplay);

  // Some key is held over and the display can say when it goes up.
  bool awaitsReleases() const { return displayKnows_ && heldOver_.any(); }
  // Ends the hold of every held-over key the display no longer has down.
  void releasedOnDisplay(const KeySet& downOnDisplay) { heldOver_ &= downOnDisplay; }

  bool down(int scancode) const { return scancode > 0 && scancode < SDL_NUM_SCANCODES && down_[scancode]; }
  void releaseAll() { down_.reset(); }

 private:
  bool escapeFromElsewhere(Uint32 timestamp) const;

  KeySet down_;
  KeySet heldOver_;  // each ignored until released
  bool focused_ = true;
  bool hadFocusBefore_ = false;  // lost it once: a later gain is a change of windows
  Uint32 refocusedAt_ = 0;
  bool displayKnows_ = false;  // the display said which keys were down as the focus came
};

}  // namespace pitvane::platform::detail
