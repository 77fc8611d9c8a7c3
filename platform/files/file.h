// The file layer the engine reads its data through: a path names a plain
// file, or else an entry of a data archive (archive.h). Paths are Shift_JIS,
// absolute or relative to the working directory, with "\" or "/".
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace pitvane::platform {

// The size in bytes, or -1 when the file is neither on disk nor in an archive.
int64_t fileSize(const char* path);

// Opens a file for reading; the handle is positive, 0 on failure.
int fileOpen(const char* path);

// Reads up to `size` bytes; returns the count read (0 at the end), -1 for a
// bad handle or a negative size.
int fileRead(void* buffer, int size, int handle);

// Reads one line into `buffer` (of `bufferSize` bytes, 256 in the engine)
// without its line end ("\n" or "\r\n"). A longer line is cut to fit and the
// rest of it is skipped. Returns the line's stored length, -1 at the end of
// the file or for a bad handle.
int fileReadLine(char* buffer, int bufferSize, int handle);

// 1 when every byte has been read, 0 otherwise, -1 for a bad handle. A final
// line end leaves nothing behind it, so it yields no extra empty line.
int fileAtEnd(int handle);

// Current read position in bytes, or -1 for a bad handle.
int64_t fileTell(int handle);

int fileClose(int handle);  // 0, or -1 for a bad handle

// The largest file read whole (by readWholeFile, and so by fileOpen and every
// loader): data files are scripts, tables, maps, images and sounds, and a
// larger one is refused as damaged rather than read into memory.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t(128) << 20;

// The whole file in one go, for the layer's own loaders (graphs, sounds).
// Records a failure naming the path when it cannot be read, is larger than
// kMaxWholeFileBytes, or is an archive entry whose data is not what the
// archive claims.
std::optional<std::vector<uint8_t>> readWholeFile(const char* path);

// How many times readWholeFile has been asked for a file since the program
// started: tests show with it that a load was answered without a read.
uint64_t wholeFileReads();

// Closes every open file (shut-down).
void closeAllFiles();

}  // namespace pitvane::platform
