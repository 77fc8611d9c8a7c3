#include "platform/sound/sound.h"

#include <SDL.h>

#include <new>
#include <string>
#include <unordered_map>

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/lifecycle.h"
#include "platform/sound/mixer.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

// A file a sound was loaded from, kept while any sound holds its samples
// (or, streamed, its bytes), so that loading it again shares them. A file
// named again in the same mode with the same size is taken to be the same
// file, without reading it again: a define table may name one file many
// times, and reading (or inflating from an archive) a large file each time
// would cost what the sharing saves.
struct LoadedFile {
  bool streamed = false;
  int64_t size = 0;
  std::weak_ptr<const detail::SoundData> data;
};

struct SoundTable {
  std::unordered_map<int, std::shared_ptr<detail::Sound>> sounds;
  int nextHandle = 1;
  bool stream = false;
  SDL_AudioDeviceID device = 0;
  std::unordered_multimap<std::string, LoadedFile> loaded;  // by the file's name
  // Why a file failed, by its name: named again with the same size and mode,
  // it fails at once instead of being read and decoded again.
  struct Failure {
    bool streamed;
    int64_t size;
    std::string message;
  };
  std::unordered_map<std::string, Failure> failed;
  uint64_t soundBytes = 0;  // samples and streamed files of every live sound
};

SoundTable& table() {
  // Never destroyed: shutdown() may run from an exit handler after the
  // static destructors of objects created later than it was registered.
  static SoundTable& t = *new SoundTable;
  return t;
}

std::shared_ptr<detail::Sound> find(int handle) {
  auto& t = table();
  auto it = t.sounds.find(handle);
  return it == t.sounds.end() ? nullptr : it->second;
}

// The reason `bytes` more would take sound memory past its bound, or "".
std::string memoryProblem(uint64_t bytes) {
  uint64_t live = table().soundBytes;
  if (bytes <= kMaxLiveSoundBytes && live <= kMaxLiveSoundBytes - bytes) return {};
  return "sounds would take more than " + std::to_string(kMaxLiveSoundBytes >> 20) + " MiB (" +
         std::to_string(live >> 20) + " MiB held, " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB more)";
}

// Counts a sound's memory while it lives and forgets its file with it.
// (Sounds are let go on the main thread: deleting one stops its voices
// first, so the mixer never holds the last reference.)
std::shared_ptr<const detail::SoundData> counted(detail::SoundData&& data, const std::string& name) {
  uint64_t bytes = data.samples.size() * sizeof(int16_t) + data.encoded.size();
  table().soundBytes += bytes;
  return std::shared_ptr<const detail::SoundData>(
      new detail::SoundData(std::move(data)), [bytes, name](const detail::SoundData* done) {
        auto& t = table();
        t.soundBytes -= bytes;
        auto [from, to] = t.loaded.equal_range(name);
        for (auto it = from; it != to;) it = it->second.data.expired() ? t.loaded.erase(it) : std::next(it);
        delete done;
      });
}

// The live samples (or kept bytes) of this file in this mode, if any.
std::shared_ptr<const detail::SoundData> alreadyLoaded(const std::string& name, int64_t size, bool streamed) {
  auto [from, to] = table().loaded.equal_range(name);
  for (auto it = from; it != to; ++it) {
    const LoadedFile& file = it->second;
    if (file.size == size && file.streamed == streamed) return file.data.lock();
  }
  return nullptr;
}

int unknown(const char* what, int handle) {
  return detail::fail(-1, std::string(what) + ": unknown sound " + std::to_string(handle));
}

void SDLCALL audioCallback(void*, Uint8* stream, int length) {
  detail::mixer().mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

namespace detail {
void openAudioDevice() {
  auto& t = table();
  if (t.device || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = audioCallback;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts our 44100 Hz stereo to what the device takes.
  t.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (t.device) SDL_PauseAudioDevice(t.device, 0);
}

void closeAudioDevice() {
  auto& t = table();
  if (t.device) SDL_CloseAudioDevice(t.device);
  t.device = 0;
  deleteAllSounds();
}
}  // namespace detail

int setSoundDataMode(int mode) {
  if (mode < 0 || mode > 3) return detail::fail(-1, "sound data mode " + std::to_string(mode) + " is unknown");
  table().stream = mode >= 2;
  return 0;
}

// A failed allocation is the load's failure, never an exception for the
// engine, which loads sounds from game data. A file loaded again while a
// sound still holds it shares that sound's samples (or, streamed, its
// bytes): a define table may name one file many times. Each load is still
// a sound of its own, with its own loop points, voices and volume.
int loadSound(const char* path, int playBuffers, int /*unionHandle*/) {
  if (!path) return detail::fail(-1, "sound load: no path");
  std::string name = toNativePath(path);
  try {
    auto& t = table();
    // The size tells a file named again from another of its name; a name
    // not seen yet is looked up once, by the read.
    int64_t size = t.failed.contains(name) || t.loaded.contains(name) ? fileSize(path) : -1;
    if (auto it = t.failed.find(name);
        size >= 0 && it != t.failed.end() && it->second.size == size && it->second.streamed == t.stream)
      return detail::fail(-1, it->second.message);
    auto data = size >= 0 ? alreadyLoaded(name, size, t.stream) : nullptr;
    if (!data) {
      auto bytes = readWholeFile(path);
      if (!bytes) return detail::fail(-1, "sound load: " + lastError());
      size = static_cast<int64_t>(bytes->size());
      detail::SoundData decoded;
      std::string why;
      bool noRoom = false;  // for now only: deleting a sound makes room
      auto admit = [&](uint64_t amount) {
        std::string problem = memoryProblem(amount);
        noRoom = !problem.empty();
        return problem;
      };
      if (!detail::decodeSound(std::move(*bytes), t.stream, decoded, why, admit)) {
        std::string message = "sound load: " + name + ": " + why;
        if (!noRoom) t.failed[name] = {t.stream, size, message};
        return detail::fail(-1, message);
      }
      data = counted(std::move(decoded), name);
      t.loaded.emplace(name, LoadedFile{t.stream, size, data});
    }
    auto sound = std::make_shared<detail::Sound>();
    sound->data = std::move(data);
    sound->maxVoices = std::max(1, playBuffers);
    int handle = t.nextHandle++;
    t.sounds.emplace(handle, std::move(sound));
    return handle;
  } catch (const std::bad_alloc&) {
    return detail::fail(-1, "sound load: " + name + ": out of memory");
  }
}

int setSoundLoopTarget(int frames, int sound) {
  auto s = find(sound);
  if (!s) return unknown("sound loop", sound);
  detail::mixer().setLoop(s.get(), std::max(0, frames), INT64_MIN);
  return 0;
}

int setSoundLoopEnd(int frames, int sound) {
  auto s = find(sound);
  if (!s) return unknown("sound loop", sound);
  detail::mixer().setLoop(s.get(), -1, frames);
  return 0;
}

int64_t getSoundTotalFrames(int sound) {
  auto s = find(sound);
  return s ? s->data->frames : unknown("sound length", sound);
}

int playSound(int sound, int playType, bool fromStart) {
  auto s = find(sound);
  if (!s) return unknown("play sound", sound);
  if (playType != kPlayNormal && playType != kPlayBack && playType != kPlayLoop) {
    return detail::fail(-1, "play sound: unknown play type " + std::to_string(playType));
  }
  detail::mixer().play(s, playType == kPlayLoop, fromStart ? 0 : s->resumeFrame);
  return 0;
}

int stopSound(int sound) {
  auto s = find(sound);
  if (!s) return unknown("stop sound", sound);
  detail::mixer().stop(s.get());
  return 0;
}

int isSoundPlaying(int sound) {
  auto s = find(sound);
  if (!s) return unknown("sound state", sound);
  return detail::mixer().isPlaying(s.get()) ? 1 : 0;
}

int setSoundVolume(int volume, int sound) {
  auto s = find(sound);
  if (!s) return unknown("sound volume", sound);
  detail::mixer().setVolume(s.get(), volume);
  return 0;
}

int deleteSound(int sound) {
  auto s = find(sound);
  if (!s) return unknown("delete sound", sound);
  detail::mixer().stop(s.get());
  table().sounds.erase(sound);
  return 0;
}

void deleteAllSounds() {
  detail::mixer().stopAll();
  table().sounds.clear();
  table().failed.clear();
}

void pauseSoundOutput(bool paused) {
  if (table().device) SDL_PauseAudioDevice(table().device, paused ? 1 : 0);
}

void mixSoundOutput(int16_t* out, int frames) { detail::mixer().mix(out, frames); }

uint64_t soundMemory() { return table().soundBytes; }

}  // namespace pitvane::platform
