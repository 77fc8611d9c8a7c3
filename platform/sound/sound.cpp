/*
 * Keeps every loaded sound in one process-wide table keyed by int handles, and passes play, stop,
 * loop and volume requests to the shared mixer with the sound's pointer. Loads go through the
 * table's SoundFiles, which shares samples between loads of one file and counts their memory. The
 * stream flag set by setSoundDataMode applies only to loads made after it. The SDL device opened
 * by openAudioDevice pulls mixed audio through audioCallback on SDL's own thread, and
 * closeAudioDevice closes it and deletes every sound.
 */
#include "platform/sound/sound.h"

#include <SDL.h>

#include <new>
#include <string>
#include <unordered_map>

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/lifecycle.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound_files.h"
#include "platform/files/path.h"

namespace pitvane::platform {

namespace {

struct SoundTable {
  std::unordered_map<int, std::shared_ptr<detail::Sound>> sounds;
  // Only ever incremented, so the handle of a deleted sound is not handed out again.
  int nextHandle = 1;
  bool stream = false;
  SDL_AudioDeviceID device = 0;
  detail::SoundFiles files;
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

// Records the message and returns -1, e.g. unknown("stop sound", 7) gives "stop sound: unknown
// sound 7".
int unknown(const char* what, int handle) {
  return detail::fail(-1, std::string(what) + ": unknown sound " + std::to_string(handle));
}

// SDL gives the length in bytes, and a 16-bit stereo frame takes 4 of them, so 4096 bytes mix 1024
// frames.
void SDLCALL audioCallback(void*, Uint8* stream, int length) {
  detail::mixer().mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

namespace detail {
void openAudioDevice() {
  auto& t = table();
  // A second call while a device is open does nothing; if the audio subsystem fails, there is no
  // device and pauseSoundOutput does nothing.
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
  // SDL opens devices paused, so the callback runs only after this unpause.
  if (t.device) SDL_PauseAudioDevice(t.device, 0);
}

void closeAudioDevice() {
  auto& t = table();
  if (t.device) SDL_CloseAudioDevice(t.device);
  t.device = 0;
  // The device is closed first, so no callback is mixing while the sounds are deleted.
  deleteAllSounds();
}
}  // namespace detail

int setSoundDataMode(int mode) {
  if (mode < 0 || mode > 3) return detail::fail(-1, "sound data mode " + std::to_string(mode) + " is unknown");
  // Modes 0 and 1 decode whole, 2 and 3 stream; sounds already loaded keep their own mode.
  table().stream = mode >= 2;
  return 0;
}

// A failed allocation is the load's failure, never an exception for the
// engine, which loads sounds from game data. Loads of one file share its
// samples (see SoundFiles), yet each is a sound of its own, with its own
// loop points, voices and volume.
int loadSound(const char* path, int playBuffers, int /*unionHandle*/) {
  if (!path) return detail::fail(-1, "sound load: no path");
  std::string name = toNativePath(path);
  try {
    auto& t = table();
    std::string message;
    auto data = t.files.load(path, name, t.stream, message);
    if (!data) return detail::fail(-1, message);
    auto sound = std::make_shared<detail::Sound>();
    sound->data = std::move(data);
    // A playBuffers of 0 or less still gives the sound one voice.
    sound->maxVoices = std::max(1, playBuffers);
    // The handle is taken only after a successful decode, so failed loads use up no numbers.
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
  // A negative target becomes frame 0.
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
  // For a bad handle, the int -1 from unknown is widened to int64_t.
  return s ? s->data->frames : unknown("sound length", sound);
}

int playSound(int sound, int playType, bool fromStart) {
  auto s = find(sound);
  if (!s) return unknown("play sound", sound);
  // Only 0, 1 and 3 are accepted; 2 is refused.
  if (playType != kPlayNormal && playType != kPlayBack && playType != kPlayLoop) {
    return detail::fail(-1, "play sound: unknown play type " + std::to_string(playType));
  }
  // kPlayNormal and kPlayBack both play once; only kPlayLoop loops, and fromStart false resumes at
  // the sound's resumeFrame.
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
  // Stopped before the erase, so the mixer no longer holds the sound when the table lets it go.
  detail::mixer().stop(s.get());
  table().sounds.erase(sound);
  return 0;
}

void deleteAllSounds() {
  detail::mixer().stopAll();
  table().sounds.clear();
  // Failures are forgotten as well, so a file that failed may be loaded again.
  table().files.forgetFailures();
}

void pauseSoundOutput(bool paused) {
  if (table().device) SDL_PauseAudioDevice(table().device, paused ? 1 : 0);
}

// Mixes on the caller's thread, the same way the device callback does.
void mixSoundOutput(int16_t* out, int frames) { detail::mixer().mix(out, frames); }

uint64_t soundMemory() { return table().files.bytes(); }

}  // namespace pitvane::platform
