// Paths from scripts and data files are Shift_JIS bytes written for Windows:
// "\" may separate components and letter case may not match the disk. These
// helpers turn them into paths the host file system understands (UTF-8, "/")
// and bring names read from the host back to Shift_JIS.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace xylo {

// "\" becomes "/" except where 0x5C is the trail byte of a two-byte character.
std::string sjis_separators_to_slashes(std::string_view path);

// Code page 932 text to UTF-8 and back. Bytes that do not convert are kept as
// they are, so a name the other side cannot express still round-trips.
std::string cp932_to_utf8(std::string_view text);
std::string utf8_to_cp932(std::string_view text);

// The host path for a Shift_JIS path: separators and encoding translated,
// and when that path does not exist, each component matched without regard
// to ASCII letter case (of several matches the bytewise smallest). Components
// that match nothing are kept as given, so a file about to be created keeps
// its name. A folder's names are read once into an index kept in runtime
// memory, so this runs while the runtime's memory is open.
std::string host_path(std::string_view sjis_path);

// Indexes are kept for this many folders, those looked up last.
constexpr std::size_t MAX_INDEXED_FOLDERS = 64;

// Frees the folder indexes; the runtime's memory does so as it closes.
void forget_host_folders();

}  // namespace xylo
