// Byte-level text helpers shared by every string form: hashing, ordering,
// measuring and copying.
#pragma once
#include <cstdint>

// The runtime's text hash (a MurmurHash2 variant). Bytes are read as signed
// chars, so texts with bytes of 0x80 and above hash as they always have:
// identifier numbering and saved data depend on it.
uint32_t hash_bytes(const char* bytes, uint32_t length);

// -1, 0 or 1: a shorter text orders before any longer one; texts of equal
// length compare bytewise as unsigned.
int compare_bytes(const char* a, uint32_t a_length, const char* b, uint32_t b_length);

uint32_t cstr_length(const char* text);
void copy_bytes(char* destination, const char* source, uint32_t length);
