#include "platform/input/x11_keysyms.h"

#include <X11/keysym.h>
#include <SDL_keyboard.h>

namespace pitvane::platform::detail {

namespace {

struct KeysymEntry {
  unsigned long keysym;
  SDL_Scancode scancode;
};

// The keys that type no character, among those the engine's key table
// reads; a key with two usual symbols (a keypad key with Num Lock off and
// on, Right Alt as itself or as the third level's shift) has both.
// clang-format off
constexpr KeysymEntry kNonCharacterKeys[] = {
    {XK_Escape, SDL_SCANCODE_ESCAPE},
    {XK_BackSpace, SDL_SCANCODE_BACKSPACE},
    {XK_Tab, SDL_SCANCODE_TAB},
    {XK_ISO_Left_Tab, SDL_SCANCODE_TAB},
    {XK_Return, SDL_SCANCODE_RETURN},
    {XK_Control_L, SDL_SCANCODE_LCTRL},
    {XK_Control_R, SDL_SCANCODE_RCTRL},
    {XK_Shift_L, SDL_SCANCODE_LSHIFT},
    {XK_Shift_R, SDL_SCANCODE_RSHIFT},
    {XK_Alt_L, SDL_SCANCODE_LALT},
    {XK_Meta_L, SDL_SCANCODE_LALT},
    {XK_Alt_R, SDL_SCANCODE_RALT},
    {XK_ISO_Level3_Shift, SDL_SCANCODE_RALT},
    {XK_Super_L, SDL_SCANCODE_LGUI},
    {XK_Super_R, SDL_SCANCODE_RGUI},
    {XK_Menu, SDL_SCANCODE_APPLICATION},
    {XK_Caps_Lock, SDL_SCANCODE_CAPSLOCK},
    {XK_Num_Lock, SDL_SCANCODE_NUMLOCKCLEAR},
    {XK_Scroll_Lock, SDL_SCANCODE_SCROLLLOCK},
    {XK_Print, SDL_SCANCODE_PRINTSCREEN},
    {XK_Sys_Req, SDL_SCANCODE_PRINTSCREEN},
    {XK_Pause, SDL_SCANCODE_PAUSE},
    {XK_F1, SDL_SCANCODE_F1},
    {XK_F2, SDL_SCANCODE_F2},
    {XK_F3, SDL_SCANCODE_F3},
    {XK_F4, SDL_SCANCODE_F4},
    {XK_F5, SDL_SCANCODE_F5},
    {XK_F6, SDL_SCANCODE_F6},
    {XK_F7, SDL_SCANCODE_F7},
    {XK_F8, SDL_SCANCODE_F8},
    {XK_F9, SDL_SCANCODE_F9},
    {XK_F10, SDL_SCANCODE_F10},
    {XK_F11, SDL_SCANCODE_F11},
    {XK_F12, SDL_SCANCODE_F12},
    {XK_F13, SDL_SCANCODE_F13},
    {XK_F14, SDL_SCANCODE_F14},
    {XK_F15, SDL_SCANCODE_F15},
    {XK_Home, SDL_SCANCODE_HOME},
    {XK_End, SDL_SCANCODE_END},
    {XK_Prior, SDL_SCANCODE_PAGEUP},
    {XK_Next, SDL_SCANCODE_PAGEDOWN},
    {XK_Insert, SDL_SCANCODE_INSERT},
    {XK_Delete, SDL_SCANCODE_DELETE},
    {XK_Up, SDL_SCANCODE_UP},
    {XK_Down, SDL_SCANCODE_DOWN},
    {XK_Left, SDL_SCANCODE_LEFT},
    {XK_Right, SDL_SCANCODE_RIGHT},
    {XK_KP_0, SDL_SCANCODE_KP_0},
    {XK_KP_Insert, SDL_SCANCODE_KP_0},
    {XK_KP_1, SDL_SCANCODE_KP_1},
    {XK_KP_End, SDL_SCANCODE_KP_1},
    {XK_KP_2, SDL_SCANCODE_KP_2},
    {XK_KP_Down, SDL_SCANCODE_KP_2},
    {XK_KP_3, SDL_SCANCODE_KP_3},
    {XK_KP_Next, SDL_SCANCODE_KP_3},
    {XK_KP_4, SDL_SCANCODE_KP_4},
    {XK_KP_Left, SDL_SCANCODE_KP_4},
    {XK_KP_5, SDL_SCANCODE_KP_5},
    {XK_KP_Begin, SDL_SCANCODE_KP_5},
    {XK_KP_6, SDL_SCANCODE_KP_6},
    {XK_KP_Right, SDL_SCANCODE_KP_6},
    {XK_KP_7, SDL_SCANCODE_KP_7},
    {XK_KP_Home, SDL_SCANCODE_KP_7},
    {XK_KP_8, SDL_SCANCODE_KP_8},
    {XK_KP_Up, SDL_SCANCODE_KP_8},
    {XK_KP_9, SDL_SCANCODE_KP_9},
    {XK_KP_Prior, SDL_SCANCODE_KP_9},
    {XK_KP_Decimal, SDL_SCANCODE_KP_PERIOD},
    {XK_KP_Delete, SDL_SCANCODE_KP_PERIOD},
    {XK_KP_Separator, SDL_SCANCODE_KP_COMMA},
    {XK_KP_Add, SDL_SCANCODE_KP_PLUS},
    {XK_KP_Subtract, SDL_SCANCODE_KP_MINUS},
    {XK_KP_Multiply, SDL_SCANCODE_KP_MULTIPLY},
    {XK_KP_Divide, SDL_SCANCODE_KP_DIVIDE},
    {XK_KP_Equal, SDL_SCANCODE_KP_EQUALS},
    {XK_KP_Enter, SDL_SCANCODE_KP_ENTER},
    {XK_Hiragana_Katakana, SDL_SCANCODE_INTERNATIONAL2},
    {XK_Henkan_Mode, SDL_SCANCODE_INTERNATIONAL4},
    {XK_Muhenkan, SDL_SCANCODE_INTERNATIONAL5},
    {XK_Zenkaku_Hankaku, SDL_SCANCODE_GRAVE},
};
// clang-format on

// Latin-1 symbols are their characters' code points, and so are SDL's
// keycodes of the keys that type them; a symbol 0x01000000 + c names the
// Unicode character c.
SDL_Keycode characterOf(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return SDL_Keycode(keysym);
  if (keysym > 0x01000000 && keysym <= 0x0110FFFF) return SDL_Keycode(keysym - 0x01000000);
  return SDLK_UNKNOWN;
}

}  // namespace

// A character key is found where SDL's keymap puts it, so the answer is
// the scancode SDL itself gives that key's events under the layout in use.
SDL_Scancode scancodeForKeysym(unsigned long keysym) {
  for (const KeysymEntry& entry : kNonCharacterKeys) {
    if (entry.keysym == keysym) return entry.scancode;
  }
  SDL_Keycode character = characterOf(keysym);
  return character == SDLK_UNKNOWN ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromKey(character);
}

}  // namespace pitvane::platform::detail
