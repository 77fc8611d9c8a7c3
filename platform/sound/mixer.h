// Inside the layer (and its benchmarks): the software mixer behind the audio
// device. Voices of loaded sounds are resampled to the output rate and summed
// into 16-bit stereo. Loop points are counted in the sound's own sample
// frames and looping is sample-exact: the frame after the loop end's
// predecessor is the loop target, with nothing dropped or repeated.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/sound_data.h"

namespace pitvane::platform::detail {

inline constexpr int kOutputRate = 44100;

// A loaded sound as the mixer sees it. Only the mixer's lock guards the
// mutable fields, so they change through Mixer's methods.
struct Sound {
  std::shared_ptr<const SoundData> data;
  int maxVoices = 3;
  int64_t loopTarget = 0;  // where a loop goes back to
  int64_t loopEnd = -1;    // where a loop turns back; invalid values mean the end
  int volume = 255;
  int64_t resumeFrame = 0;  // where the last stop left off
};

// Gain for a volume 0..255 (clamped): (volume / 255)^2, roughly -12 dB at 128
// and silence at 0, which sounds even over the range.
float volumeGain(int volume);

class Mixer {
 public:
  Mixer();
  ~Mixer();

  // Starts a voice of `sound` at frame `from`, looping or once. When the
  // sound already has its maximum of voices the oldest one restarts instead.
  void play(const std::shared_ptr<Sound>& sound, bool loop, int64_t from);
  // Stops every voice of the sound, remembering where the newest one was.
  void stop(const Sound* sound);
  bool isPlaying(const Sound* sound);
  void setVolume(Sound* sound, int volume);
  void setLoop(Sound* sound, int64_t target, int64_t end);
  void stopAll();
  int voiceCount();

  // Mixes the next `frames` stereo frames into `out`, replacing its content.
  void mix(int16_t* out, int frames);

 private:
  struct Voice;
  std::mutex lock_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<float> accumulator_;
  uint64_t nextSerial_ = 0;
};

Mixer& mixer();

}  // namespace pitvane::platform::detail
