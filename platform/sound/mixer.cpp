#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

namespace pitvane::platform::detail {

namespace {
constexpr int kBufferFrames = 2048;
}

float volumeGain(int volume) {
  float v = std::clamp(volume, 0, 255) / 255.0f;
  return v * v;
}

// One playing instance of a sound: a source cursor that applies the loop
// points, and a small buffer of source frames for the resampler.
struct Mixer::Voice {
  std::shared_ptr<Sound> sound;
  uint64_t serial = 0;
  bool loop = false;
  int64_t cursor = 0;  // next source frame to fetch
  std::unique_ptr<SoundStream> stream;
  std::vector<float> buffer = std::vector<float>(kBufferFrames * 2);  // stereo
  int bufferFrames = 0;
  double pos = 0;  // read position in buffer frames
  bool sourceEnded = false;
  bool finished = false;

  void start(int64_t from) {
    const SoundData& d = *sound->data;
    cursor = std::clamp<int64_t>(from, 0, d.frames);
    sourceEnded = false;
    if (d.streamed()) {
      if (!stream) stream = std::make_unique<SoundStream>(d);
      if (!stream->ok() || !stream->seek(cursor)) sourceEnded = true;
    }
    bufferFrames = 0;
    pos = 0;
    finished = false;
  }

  // The frame where this voice turns back (or ends).
  int64_t endFrame() const {
    int64_t total = sound->data->frames;
    if (!loop) return total;
    int64_t end = sound->loopEnd;
    return end > loopTarget() && end <= total ? end : total;
  }
  int64_t loopTarget() const {
    return std::clamp<int64_t>(sound->loopTarget, 0, std::max<int64_t>(0, sound->data->frames - 1));
  }

  // Copies source frames in playing order (loops applied) as stereo floats.
  int fetch(float* out, int frames) {
    const SoundData& d = *sound->data;
    int done = 0, idle = 0;
    while (done < frames && idle < 2) {
      int64_t end = endFrame();
      if (cursor >= end) {
        if (!loop || end <= loopTarget()) break;
        cursor = loopTarget();
        if (stream && !stream->seek(cursor)) break;
      }
      int want = static_cast<int>(std::min<int64_t>(frames - done, end - cursor));
      int got = 0;
      if (stream) {
        int16_t pcm[2048];
        got = stream->read(pcm, std::min(want, 1024));
        for (int i = 0; i < got; ++i) {
          float l = pcm[i * d.channels] / 32768.0f;
          out[2 * (done + i)] = l;
          out[2 * (done + i) + 1] = d.channels == 2 ? pcm[i * 2 + 1] / 32768.0f : l;
        }
        if (got == 0) cursor = end;  // stream shorter than announced: treat as its end
      } else {
        const int16_t* src = d.samples.data() + cursor * d.channels;
        for (int i = 0; i < want; ++i) {
          float l = src[i * d.channels] / 32768.0f;
          out[2 * (done + i)] = l;
          out[2 * (done + i) + 1] = d.channels == 2 ? src[i * 2 + 1] / 32768.0f : l;
        }
        got = want;
      }
      idle = got == 0 ? idle + 1 : 0;
      cursor += got;
      done += got;
    }
    return done;
  }

  // Makes buffer frame `index` available; false when the sound has ended first.
  bool ensure(int index) {
    while (index >= bufferFrames && !sourceEnded) {
      int drop = std::min(static_cast<int>(pos), bufferFrames);
      if (drop > 0) {
        std::copy(buffer.begin() + 2 * drop, buffer.begin() + 2 * bufferFrames, buffer.begin());
        bufferFrames -= drop;
        pos -= drop;
        index -= drop;
      }
      int got = fetch(buffer.data() + 2 * bufferFrames, kBufferFrames - bufferFrames);
      if (got == 0) sourceEnded = true;
      bufferFrames += got;
    }
    return index < bufferFrames;
  }

  void mixInto(float* acc, int frames) {
    const float gain = volumeGain(sound->volume);
    const double step = static_cast<double>(sound->data->rate) / kOutputRate;
    for (int i = 0; i < frames; ++i) {
      ensure(static_cast<int>(pos) + 1);  // the next frame too, for interpolation
      int i0 = static_cast<int>(pos);
      if (i0 >= bufferFrames) {
        finished = true;
        return;
      }
      double frac = pos - i0;
      float l = buffer[2 * i0], r = buffer[2 * i0 + 1];
      if (frac != 0 && i0 + 1 < bufferFrames) {
        l += static_cast<float>((buffer[2 * i0 + 2] - l) * frac);
        r += static_cast<float>((buffer[2 * i0 + 3] - r) * frac);
      }
      acc[2 * i] += l * gain;
      acc[2 * i + 1] += r * gain;
      pos += step;
    }
  }
};

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

void Mixer::play(const std::shared_ptr<Sound>& sound, bool loop, int64_t from) {
  // Decoders are opened outside the lock: opening a stream reads its headers.
  auto fresh = std::make_unique<Voice>();
  fresh->sound = sound;
  if (sound->data->streamed()) fresh->stream = std::make_unique<SoundStream>(*sound->data);
  std::lock_guard guard(lock_);
  Voice* oldest = nullptr;
  int count = 0;
  for (auto& v : voices_) {
    if (v->sound != sound) continue;
    ++count;
    if (!oldest || v->serial < oldest->serial) oldest = v.get();
  }
  Voice* voice = oldest;
  if (count < std::max(1, sound->maxVoices)) {
    voices_.push_back(std::move(fresh));
    voice = voices_.back().get();
  }
  voice->serial = nextSerial_++;
  voice->loop = loop;
  voice->start(from);
}

void Mixer::stop(const Sound* sound) {
  std::lock_guard guard(lock_);
  Voice* newest = nullptr;
  for (auto& v : voices_) {
    if (v->sound.get() == sound && (!newest || v->serial > newest->serial)) newest = v.get();
  }
  if (!newest) return;
  // The source cursor runs ahead of what was heard by the buffered frames.
  int64_t heard = newest->cursor - (newest->bufferFrames - static_cast<int64_t>(newest->pos));
  newest->sound->resumeFrame = std::max<int64_t>(0, heard);
  std::erase_if(voices_, [&](const auto& v) { return v->sound.get() == sound; });
}

bool Mixer::isPlaying(const Sound* sound) {
  std::lock_guard guard(lock_);
  return std::any_of(voices_.begin(), voices_.end(), [&](const auto& v) { return v->sound.get() == sound; });
}

void Mixer::setVolume(Sound* sound, int volume) {
  std::lock_guard guard(lock_);
  sound->volume = std::clamp(volume, 0, 255);
}

void Mixer::setLoop(Sound* sound, int64_t target, int64_t end) {
  std::lock_guard guard(lock_);
  if (target >= 0) sound->loopTarget = target;
  if (end != INT64_MIN) sound->loopEnd = end;
}

void Mixer::stopAll() {
  std::lock_guard guard(lock_);
  voices_.clear();
}

int Mixer::voiceCount() {
  std::lock_guard guard(lock_);
  return static_cast<int>(voices_.size());
}

void Mixer::mix(int16_t* out, int frames) {
  std::lock_guard guard(lock_);
  accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (auto& v : voices_) v->mixInto(accumulator_.data(), frames);
  std::erase_if(voices_, [](const auto& v) { return v->finished; });
  for (int i = 0; i < frames * 2; ++i) {
    float s = std::clamp(accumulator_[i] * 32768.0f, -32768.0f, 32767.0f);
    out[i] = static_cast<int16_t>(std::lrint(s));
  }
}

Mixer& mixer() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static Mixer& m = *new Mixer;
  return m;
}

}  // namespace pitvane::platform::detail
