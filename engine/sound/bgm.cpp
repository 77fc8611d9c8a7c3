// Music tracks and their playing. Tracks are streamed from their files while
// they play (data mode 3): music is long, and only one plays at a time.
#include "engine/sound/bgm.h"

#include <boost/lexical_cast.hpp>
#include <limits>

#include "engine/kit_port.h"
#include "engine/process_exit.h"
#include "engine/sound/define_file.h"

namespace pitvane::engine {

namespace {

constexpr int kPlayOnce = 1, kPlayLoop = 3;

// A loop number that is not an int is a broken define file: the track
// could not loop where its author meant, so the game does not start.
int loopNumber(const std::string& definePath, const std::string& text) {
  try {
    return boost::lexical_cast<int>(text);
  } catch (const boost::bad_lexical_cast&) {
    endWithDataError(definePath, "loop point \"" + text + "\" is not an integer");
  }
}

}  // namespace

CBGM& CBGM::instance() {
  static CBGM bgm(platformKit(), "");
  return bgm;
}

CBGM::CBGM(KitPort& kit, const std::string& root) : kit_(kit), definePath_(gamePath(root, "data/bgm/define.txt")) {
  kit_.setSoundDataMode(3);
  readDefineFile(kit_, definePath_, 4, [&](const std::vector<std::string>& fields) {
    addTrack(gamePath(root, "data/bgm/" + fields[0]), fields);
  });
}

// The loop texts are compared as text first: "0,0" plays once, while "0,00"
// loops the whole sound. A loop end of -1 means the end of the sound.
void CBGM::addTrack(const std::string& path, const std::vector<std::string>& fields) {
  int handle = kit_.loadSound(path, 3, -1);
  const std::string& name = fields[3];
  if (fields[1] == fields[2]) {
    tracks_[name] = {handle, kPlayOnce};
    return;
  }
  int target = loopNumber(definePath_, fields[1]);
  int end = loopNumber(definePath_, fields[2]);
  kit_.setSoundLoopTarget(target, handle);
  if (end == -1) {
    int64_t total = kit_.getSoundTotalFrames(handle);
    end = int(std::clamp<int64_t>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  kit_.setSoundLoopEnd(end, handle);
  tracks_[name] = {handle, kPlayLoop};
}

void CBGM::play(const std::string& name) {
  auto it = tracks_.find(name);
  if (it == tracks_.end() || it->second.handle == current_) return;
  kit_.stopSound(current_);
  kit_.setSoundVolume(volume_, it->second.handle);
  kit_.playSound(it->second.handle, it->second.playType, true);
  current_ = it->second.handle;
}

void CBGM::stop() {
  if (current_ == -1) return;
  kit_.stopSound(current_);
  current_ = -1;
}

void CBGM::setVolume(int volume) {
  volume_ = volume;
  if (current_ != -1) kit_.setSoundVolume(volume, current_);
}

}  // namespace pitvane::engine
