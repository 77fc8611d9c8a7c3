// The program's own path and the working directory.
#pragma once
#include <string>

namespace pitvane::platform {

// The absolute path of the running program (from /proc/self/exe), "" if it
// cannot be read.
std::string programPath();

// Copies the program path into `buffer` (cut to `size` - 1 bytes, always
// terminated); returns the number of bytes stored, 0 on failure.
int getProgramPath(char* buffer, int size);

// The folder holding the program, without a trailing "/".
std::string programFolder();

// Makes `path` (Shift_JIS, "\" or "/", any letter case) the working
// directory. 0, or -1 when it does not exist.
int setWorkingDirectory(const char* path);

// Makes the program's folder the working directory. 0 or -1.
int setWorkingDirectoryToProgramFolder();

}  // namespace pitvane::platform
