// Images and sounds that failed to load, remembered so that a file named
// again unchanged fails again at once: a game may ask for a broken image
// every frame, and reading and decoding a large one each time costs a good
// part of a second. A file counts as unchanged by the rule that sounds
// which load share by: the same name, the same size (which the file layer
// tells without reading anything) and the same mode of loading.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace pitvane::platform {

// Why a decoder refused a file. A refusal for now (memory that live images
// or sounds hold, freed as they are deleted; an allocation that failed) is
// tried again at the next load; any other lasts while the file is unchanged.
struct LoadFailure {
  std::string why;
  bool forNow = false;
};

class FailedLoads {
 public:
  // True when a file of this name failed and may be unchanged since: only
  // then is the file asked for its size.
  bool named(const std::string& name) const { return failures_.contains(name); }
  // The message of the earlier failure of `name` when the file still has
  // `size` bytes and is loaded in the same mode; null otherwise.
  const std::string* again(const std::string& name, int64_t size, int mode = 0) const;
  void remember(const std::string& name, int64_t size, int mode, std::string message);
  void forget(const std::string& name) { failures_.erase(name); }
  void clear() { failures_.clear(); }

 private:
  struct Failure {
    int64_t size;
    int mode;
    std::string message;
  };
  std::unordered_map<std::string, Failure> failures_;
};

}  // namespace pitvane::platform
