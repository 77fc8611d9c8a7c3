// Characters as the platform's character-code library sees them (UTF-8 by
// default, Shift_JIS in the game). Without a library in the runtime block
// every byte is one character.
#pragma once
#include <cstdint>

namespace xylo {
class ChCodeLib;
}

// The runtime's library, or a one-byte-per-character one when none is set.
xylo::ChCodeLib& char_code_lib();

int char_byte_length(unsigned char lead_byte);
int char_length_at(const char* bytes);
// Writes the code following `code` (at most `capacity` bytes) and returns its
// length.
int next_char_code(const char* code, int length, char* out, int capacity);
int compare_char_codes(const char* a, int a_length, const char* b, int b_length);

// Length in bytes of the character at `bytes` with `remaining` bytes of text
// left: never past the text, never past a NUL inside a character, at most 8.
uint32_t char_length_within(const char* bytes, uint32_t remaining);
// Characters up to the first NUL byte (or the end of the text).
uint32_t text_character_count(const char* bytes, uint32_t length);
// True when the first character ends exactly at `length`.
bool is_single_character(const char* bytes, uint32_t length);
