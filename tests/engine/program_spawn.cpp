#include "tests/engine/program_spawn.h"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>

namespace pitvane::test {

namespace fs = std::filesystem;

namespace {

// The program finds its game folder beside itself; a hard link costs
// nothing where a copy of a sanitizer build costs tens of megabytes.
void placeProgram(const char* program, const fs::path& target) {
  std::error_code linkError;
  fs::create_hard_link(program, target, linkError);
  if (linkError) fs::copy_file(program, target, fs::copy_options::overwrite_existing);
}

}  // namespace

pid_t spawnGameProgram(const fs::path& folder, const char* program, int errorDescriptor,
                       std::vector<std::string> environment) {
  const fs::path placed = folder / "pitvane";
  placeProgram(program, placed);
  const std::string out = (folder / "out.txt").string(), err = (folder / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errorDescriptor >= 0)
    posix_spawn_file_actions_adddup2(&actions, errorDescriptor, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char name[] = "pitvane";
  char* argv[] = {name, nullptr};
  pid_t pid = -1;
  int failure = ::posix_spawn(&pid, placed.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failure == 0) return pid;
  errno = failure;
  return -1;
}

}  // namespace pitvane::test
