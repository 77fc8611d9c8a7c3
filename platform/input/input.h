// Keyboard and pads. A pad state is a 32-bit word of the engine's button
// bits: 0x1 down, 0x2 left, 0x4 right, 0x8 up, 0x10 << (n - 1) for button n.
//
// Input types: 1 to 4 read pad 1 to 4 (a game controller, if one is
// connected as that pad); adding 0x1000 also includes the keys bound to that
// pad; 0x1000 alone reads the keys bound to pad 1.
//
// Controllers: the n-th connected joystick is pad n. Its button k (from 0)
// sets bit 0x10 << k (k < 28); its first hat, or its left stick past half
// travel, sets the direction bits.
//
// Default key bindings (replaced bit by bit through bindKeyToPad):
//   pad 1: arrows for the directions; Z X C A S D Q W for buttons 1 to 8.
//   pad 2: keypad 8 2 4 6 for the directions; . / \ ; : ] (by position on a
//          Japanese keyboard; on a US keyboard ' stands for :) for buttons 1 to 6.
#pragma once

namespace pitvane::platform {

// Clears the keyboard snapshot and restores the default bindings. 0.
int initKeyInput();

// Binds pad bit(s) `padBit` of pad `inputType` (1 to 4) to up to four keys
// (scan codes, -1 for none). All -1 unbinds the bit. 0 or -1.
int bindKeyToPad(int inputType, int padBit, int key1, int key2 = -1, int key3 = -1, int key4 = -1);

// The pad state word for an input type (see above); 0 for an unknown type.
int getPadState(int inputType);

// Fills 256 entries, one per scan code: 1 while that key is down, else 0. 0,
// or -1 for a null buffer.
int getKeyboardState(char keys[256]);

}  // namespace pitvane::platform
