// 表 in both spellings the host tests meet: in Shift_JIS (0x95 0x5C) its
// trail byte is the backslash, the case path handling must not split.
#pragma once
#include <string>

inline const std::string hyo_sjis = "\x95\x5C";
inline const std::string hyo_utf8 = "\xE8\xA1\xA8";
