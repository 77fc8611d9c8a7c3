// The demo game's sounds, synthesised: short effects and one music track
// with an intro and a loop. Samples are 16-bit at 44,100 Hz.
#pragma once
#include <cstdint>
#include <vector>

namespace pitvane::demo_assets {

constexpr int kSampleRate = 44100;

enum Effect { kJumpSound, kShotSound, kHitSound, kDefeatSound, kClearSound };
// One effect, mono.
std::vector<int16_t> effect(Effect which);

struct Music {
  std::vector<int16_t> samples;  // stereo, interleaved
  int loopStart;                 // sample frames: the intro ends here
  int loopEnd;                   // the loop's end, the track's last frame
};
Music stageMusic();

}  // namespace pitvane::demo_assets
