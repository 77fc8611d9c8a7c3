// Shift_JIS (code page 932) is the engine's text everywhere; the operating
// system and SDL want UTF-8. These convert at that boundary only.
#pragma once
#include <string>
#include <string_view>

namespace pitvane::platform {

// True for a byte that starts a two-byte Shift_JIS character.
constexpr bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Converts Shift_JIS bytes to UTF-8. A byte sequence that is not valid CP932
// becomes "?" so a bad name still yields a printable message.
std::string sjisToUtf8(std::string_view sjis);

}  // namespace pitvane::platform
