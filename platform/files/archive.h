// Data archives: a game folder F may ship as one file "F.dat" instead (the
// extension is a setting). The archive is a ZIP file whose entries may be
// encrypted with the archive key (AES or traditional ZIP encryption, as the
// packing tool chose); the key is a setting with a built-in default.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pitvane::platform {

// The key used when the game sets none: 17 characters, like every key.
inline constexpr char kDefaultArchiveKey[] = "PitvaneArchiveKey";

// The most entries an archive may hold, and the most bytes its directory
// may take: the ZIP reader and the index of names keep some 400 bytes an
// entry besides its name, held twice, so an open archive takes at most
// about 80 MB (100,000 entries of short names: 37 MB). An archive claiming
// more is refused as damaged before its directory is read.
inline constexpr uint64_t kMaxArchiveEntries = 100000;
inline constexpr uint64_t kMaxArchiveDirectoryBytes = uint64_t(16) << 20;

// Both settings take effect for archives opened afterwards; setting either
// closes the archives already open.
void setArchiveExtension(const char* extension);  // without the dot, e.g. "dat"
void setArchiveKey(const char* key);
const std::string& archiveExtension();
const std::string& archiveKey();

// The size or the bytes of the native path `nativePath` read from the archive
// of the nearest enclosing folder that has one holding it. Entries are matched
// exactly, then ignoring letter case. A damaged archive or a wrong key records
// a failure naming the archive (lastError) and yields nothing.
std::optional<int64_t> archiveEntrySize(const std::string& nativePath);
std::optional<std::vector<uint8_t>> readArchiveEntry(const std::string& nativePath);

// Told of every archive refused (beyond the bounds above, a directory that
// cannot be read, a file that is no archive) with its path and the reason,
// once, after the layer has let go of its lock, so it may end the process: a
// game whose archive holds its data cannot run as if the archive were
// absent. Without one the refusal is recorded (lastError) and the archive
// yields nothing.
using ArchiveRefusalHandler = void (*)(const std::string& archivePath, const std::string& reason);
void setArchiveRefusalHandler(ArchiveRefusalHandler handler);

// Closes every open archive (shut-down, or after the archives changed on disk).
void closeArchives();

}  // namespace pitvane::platform
