// Chip-style synthesis: square and triangle oscillators, a noise channel and
// simple linear envelopes, mixed in floating point and clipped once.
#include "tools/demo_assets/sound.h"

#include <algorithm>
#include <cmath>

#include "tools/demo_assets/canvas.h"

namespace pitvane::demo_assets {

namespace {

double square(double phase, double duty = 0.5) { return std::fmod(phase, 1.0) < duty ? 1.0 : -1.0; }
double triangle(double phase) { return 4.0 * std::fabs(std::fmod(phase, 1.0) - 0.5) - 1.0; }
double noteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

int16_t toSample(double v) { return static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32000); }

// A sweep from `from` to `to` Hz with a falling envelope.
std::vector<int16_t> sweep(double seconds, double from, double to, double duty, double noise) {
  int n = static_cast<int>(seconds * kSampleRate);
  std::vector<int16_t> out(n);
  Dice dice(3);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = i / double(n);
    phase += (from + (to - from) * t) / kSampleRate;
    double env = (1 - t) * (1 - t);
    double v = square(phase, duty) * (1 - noise) + (dice.unit() * 2 - 1) * noise;
    out[i] = toSample(0.5 * env * v);
  }
  return out;
}

std::vector<int16_t> arpeggio(const std::vector<int>& notes, double noteSeconds) {
  std::vector<int16_t> out;
  for (int note : notes) {
    int n = static_cast<int>(noteSeconds * kSampleRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
      phase += noteFrequency(note) / kSampleRate;
      double env = 1 - i / double(n) * 0.7;
      out.push_back(toSample(0.4 * env * square(phase, 0.25)));
    }
  }
  return out;
}

}  // namespace

std::vector<int16_t> effect(Effect which) {
  switch (which) {
    case kJumpSound:
      return sweep(0.18, 300, 900, 0.5, 0.0);
    case kShotSound:
      return sweep(0.22, 1200, 200, 0.25, 0.3);
    case kHitSound:
      return sweep(0.15, 220, 60, 0.5, 0.7);
    case kDefeatSound:
      return arpeggio({76, 72, 67, 64, 60}, 0.06);
    case kClearSound:
      return arpeggio({60, 64, 67, 72, 76, 79, 84}, 0.09);
  }
  return {};
}

// 140 beats a minute in 4/4: a one-bar intro (drums and bass), then a
// four-bar loop with a melody. Every note starts on a sixteenth, so loop
// points fall on exact sample frames.
Music stageMusic() {
  const int sixteenth = kSampleRate * 60 / 140 / 4;  // 4725 frames
  const int bar = sixteenth * 16;
  const int introBars = 1, loopBars = 4;
  const int frames = bar * (introBars + loopBars);
  std::vector<double> left(frames), right(frames);

  // Bass: root notes of A minor, F, C, G, one a bar, in eighths.
  const int roots[4] = {45, 41, 48, 43};
  // Melody over the loop: one note a sixteenth; -1 holds the note before it.
  const int melody[64] = {69, -1, 72, 74, 76, -1, 74, 72, 69, -1, 67, -1, 69, 72, -1, -1, 65, -1, 69, 72, 74, -1,
                          72, 69, 65, -1, 64, -1, 65, -1, -1, -1, 67, -1, 72, 76, 79, -1, 76, 72, 67, -1, 72, -1,
                          76, 74, -1, -1, 67, -1, 71, 74, 79, -1, 77, 74, 71, -1, 74, 72, 71, -1, 69, -1};
  Dice dice(5);
  for (int i = 0; i < frames; ++i) {
    int barIndex = i / bar, inBar = i % bar;
    int step = inBar / sixteenth, inStep = i % sixteenth;
    int loopBar = barIndex == 0 ? 0 : (barIndex - 1) % loopBars;
    double t = i / double(kSampleRate);
    // Bass, eighth notes with a short decay.
    int inEighth = inBar % (sixteenth * 2);
    double bassEnv = std::max(0.0, 1 - inEighth / double(sixteenth * 2));
    double bass = triangle(t * noteFrequency(roots[loopBar])) * 0.35 * (0.4 + 0.6 * bassEnv);
    // Drums: kick on beats, hat on off-sixteenths, snare on 2 and 4.
    double drum = 0;
    double decay = std::exp(-inStep / 600.0);
    if (step % 4 == 0) drum += std::sin(2 * M_PI * (60 + 100 * decay) * inStep / kSampleRate) * decay * 0.5;
    if (step % 2 == 1) drum += (dice.unit() * 2 - 1) * std::exp(-inStep / 150.0) * 0.12;
    if (step == 4 || step == 12) drum += (dice.unit() * 2 - 1) * std::exp(-inStep / 1200.0) * 0.3;
    // Melody, only in the loop.
    double lead = 0;
    if (barIndex >= introBars) {
      int note = melody[(barIndex - introBars) % loopBars * 16 + step];
      int held = step;
      while (note < 0 && held > 0 && held % 16 != 0) note = melody[(barIndex - introBars) % loopBars * 16 + --held];
      if (note > 0) {
        double since = (step - held) * sixteenth + inStep;
        double env = std::max(0.2, 1 - since / (sixteenth * 4.0));
        lead = square(t * noteFrequency(note), 0.25) * 0.18 * env;
      }
    }
    left[i] = bass + drum + lead * 0.8;
    right[i] = bass + drum * 0.8 + lead;
  }
  Music music;
  music.samples.resize(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    music.samples[i * 2] = toSample(left[i] * 0.8);
    music.samples[i * 2 + 1] = toSample(right[i] * 0.8);
  }
  music.loopStart = bar * introBars;
  music.loopEnd = frames;
  return music;
}

}  // namespace pitvane::demo_assets
