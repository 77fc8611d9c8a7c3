// Starting the game program in a game folder for a test: the program found
// beside its game, standard output to "out.txt" in the folder, standard
// error to "err.txt" there or to a pipe the test reads. posix_spawn, so
// that tests may start programs from several threads at once (nothing runs
// in the child between fork and exec).
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pitvane::test {

// Places `program` in `folder` as "pitvane" and starts it there with
// `environment` (VAR=value entries). `errorDescriptor` is the write end of a
// pipe for standard error, or -1 for "err.txt". The process id, or -1
// with errno saying why it could not be started.
pid_t spawnGameProgram(const std::filesystem::path& folder, const char* program, int errorDescriptor,
                       std::vector<std::string> environment);

}  // namespace pitvane::test
