// Shift_JIS (code page 932) is the engine's and the scripts' text
// everywhere; the operating system and SDL want UTF-8. These convert at that
// boundary only. Part of the path service (see path.h): no SDL.
#pragma once
#include <string>
#include <string_view>

namespace pitvane::platform {

// True for a byte that starts a two-byte Shift_JIS character: the one test
// of the process (paths, the script runtime's character lengths).
constexpr bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Shift_JIS text to UTF-8 for showing (a title, a message): a byte sequence
// that is not valid CP932 becomes "?", so a bad name still prints.
std::string sjisToUtf8(std::string_view sjis);

// A file name from Shift_JIS to UTF-8 and back. Bytes that do not convert
// are kept as they are: a name the other side cannot express still
// round-trips, and never turns into another file's name.
std::string sjisNameToUtf8(std::string_view sjis);
std::string utf8NameToSjis(std::string_view utf8);

}  // namespace pitvane::platform
