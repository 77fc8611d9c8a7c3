// Engine paths are Shift_JIS bytes written for Windows: "\" or "/" as the
// separator and any letter case. These turn them into Linux paths.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pitvane::platform {

// Shift_JIS path to a UTF-8 path with "/" separators. A 0x5C byte that is the
// second byte of a two-byte character is part of that character, not a "\".
std::string toNativePath(std::string_view sjisPath);

// The existing file or folder for a native path: the path itself when it
// exists, else the first match found by comparing each component without
// regard to ASCII letter case. Empty when nothing matches.
std::optional<std::string> resolveExisting(const std::string& nativePath);

// `name` with its ASCII capitals made small: the key under which names
// that differ only in letter case are found.
std::string foldAsciiCase(std::string_view name);

// resolveExisting(toNativePath(sjisPath)).
std::optional<std::string> resolveSjisPath(std::string_view sjisPath);

}  // namespace pitvane::platform
