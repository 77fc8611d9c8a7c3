// Sounds: load WAV or Ogg Vorbis files and play them through the layer's
// mixer. Handles are ints, -1 for failure. Playing never blocks the caller.
#pragma once
#include <cstdint>

namespace pitvane::platform {

// How sounds loaded from now on keep their samples: 0 or 1 decode the whole
// file into memory at load; 2 or 3 keep an Ogg file compressed and decode it
// while it plays (WAV files are always decoded at load). 0 or -1.
int setSoundDataMode(int mode);

// All live sounds together take at most this much memory: the samples of
// sounds decoded whole and the files of streamed ones. A load that would go
// past it fails. Loading a file again while a sound still holds it shares
// that sound's samples and takes nothing more.
inline constexpr uint64_t kMaxLiveSoundBytes = uint64_t(256) << 20;

// Loads a sound through the file layer (disk or archive). Up to
// `playBuffers` voices of it may sound at once. `unionHandle` must be -1.
// -1 on failure, with a message naming the file in lastError().
int loadSound(const char* path, int playBuffers = 3, int unionHandle = -1);

// Loop target: where looping play goes back to, in the sound's sample frames.
int setSoundLoopTarget(int frames, int sound);
// Loop end: the frame at which looping play goes back to the target. A value
// not greater than the target, or beyond the sound, means the sound's end.
int setSoundLoopEnd(int frames, int sound);
// The sound's length in sample frames, or -1.
int64_t getSoundTotalFrames(int sound);

enum PlayType { kPlayNormal = 0, kPlayBack = 1, kPlayLoop = 3 };
// Plays the sound: kPlayBack once, kPlayLoop looping; kPlayNormal also plays
// once in the background (the layer never waits for a sound). `fromStart`
// starts at the beginning, otherwise where the last stop left off. A play when
// all of the sound's voices are busy restarts the oldest one. 0 or -1.
int playSound(int sound, int playType, bool fromStart = true);
int stopSound(int sound);
// 1 while any voice of the sound plays, 0 if none, -1 for a bad handle.
int isSoundPlaying(int sound);
// Volume 0..255 (clamped), for the sound's voices now and later. The curve is
// (volume / 255)^2 in amplitude: 255 unchanged, 128 about -12 dB, 0 silent.
int setSoundVolume(int volume, int sound);
int deleteSound(int sound);
void deleteAllSounds();

// Pauses or resumes the audio device (while paused mixSoundOutput may be
// called directly). No effect without a device.
void pauseSoundOutput(bool paused);
// Mixes the next `frames` stereo frames at 44100 Hz into `out`, exactly as
// the device would receive them. For tests and tools.
void mixSoundOutput(int16_t* out, int frames);

// Bytes that live sounds take now, as counted against kMaxLiveSoundBytes.
uint64_t soundMemory();

}  // namespace pitvane::platform
