// Inside the layer: the files sounds are loaded from. A file loaded again
// while a sound holds it shares that sound's samples (or, streamed, its
// bytes), and one that failed fails again at once. Both know a file named
// again by one rule: the same name, mode and size, without reading it. A
// define table may name one file many times, and reading (or inflating from
// an archive) a large file each time would cost what the sharing saves.
// Every live sound's memory is counted here against kMaxLiveSoundBytes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/failed_loads.h"
#include "platform/sound/sound_data.h"

namespace pitvane::platform::detail {

class SoundFiles {
 public:
  // The samples of the file at `path` (`name` as messages call it), decoded
  // whole or kept for streaming: shared with a live sound of the same file,
  // else read and decoded. Null with `message` set when the load fails.
  std::shared_ptr<const SoundData> load(const char* path, const std::string& name, bool streamed, std::string& message);
  uint64_t bytes() const { return bytes_; }
  void forgetFailures() { failed_.clear(); }

 private:
  struct LoadedFile {
    bool streamed = false;
    int64_t size = 0;
    std::weak_ptr<const SoundData> data;
  };

  std::shared_ptr<const SoundData> alreadyLoaded(const std::string& name, int64_t size, bool streamed) const;
  std::shared_ptr<const SoundData> counted(SoundData&& data, const std::string& name);
  std::string memoryProblem(uint64_t bytes) const;

  std::unordered_multimap<std::string, LoadedFile> loaded_;  // by the file's name
  FailedLoads failed_;
  uint64_t bytes_ = 0;  // samples and streamed files of every live sound
};

}  // namespace pitvane::platform::detail
