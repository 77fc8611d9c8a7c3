// CBGM: the game's music. Every track listed in "/data/bgm/define.txt"
// (lines "file,loop target,loop end,name") is loaded when the singleton is
// first used and kept to the end; one track plays at a time. Loop points are
// in sample frames; equal loop texts make a track play once.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/host_class.h"

namespace pitvane::engine {

class KitPort;

class CBGM {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // bgm_binding.cpp
  static CBGM& instance();

  struct BgmTrack {
    int handle;
    int playType;  // 1 once in the background, 3 looping
  };

  // Loads the tracks of the game folder `root` through `kit`.
  CBGM(KitPort& kit, const std::string& root);
  CBGM(const CBGM&) = delete;
  CBGM& operator=(const CBGM&) = delete;

  // Starts the named track from its beginning, stopping the one playing; the
  // track already playing is not restarted, an unknown name changes nothing.
  void play(const std::string& name);
  void stop();
  // Stored for tracks that start later, and applied to the current one now.
  void setVolume(int volume);

  const std::unordered_map<std::string, BgmTrack>& tracks() const { return tracks_; }
  int current() const { return current_; }
  int volume() const { return volume_; }

 private:
  void addTrack(const std::string& path, const std::vector<std::string>& fields);

  KitPort& kit_;
  std::string definePath_;
  std::unordered_map<std::string, BgmTrack> tracks_;
  int current_ = -1;
  int volume_ = 255;
};

}  // namespace pitvane::engine
