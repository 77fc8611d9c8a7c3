// Inside the layer: sound files turned into samples. WAV (PCM, 8 or 16 bits)
// is always decoded whole; Ogg Vorbis is decoded whole, or kept compressed and
// decoded while it plays (one decoder per playing voice).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/failed_loads.h"

typedef struct OggVorbis_File OggVorbis_File;

namespace pitvane::platform::detail {

struct SoundData {
  int rate = 0;
  int channels = 0;              // 1 or 2 (a file with more keeps its first two)
  int64_t frames = 0;            // sample frames
  std::vector<int16_t> samples;  // decoded, interleaved (empty when streamed)
  std::vector<uint8_t> encoded;  // the Ogg file (only when streamed)
  bool streamed() const { return !encoded.empty(); }
};

// The most samples a sound decoded whole may take: 256 MiB, about 25 minutes
// of 44.1 kHz stereo. (A WAV file is bounded by the largest file read whole.)
inline constexpr uint64_t kMaxDecodedSoundBytes = uint64_t(256) << 20;

// The most bytes an Ogg file may hold outside its pages in one run (between
// two pages or after the last): 64 KiB, a page's length. Finding a page
// means scanning back from where a search starts, and the Vorbis library
// re-reads to the end of the run from each step back, so a long run of junk
// costs time that grows with its square.
inline constexpr uint64_t kMaxOggJunk = uint64_t(64) << 10;

// Asked with the bytes a sound will hold (its samples, or the file kept for
// streaming) before they are taken: the reason to refuse them, or "".
using SoundMemoryCheck = std::function<std::string(uint64_t bytes)>;

// Decodes `bytes` (a WAV or Ogg Vorbis file, told apart by content). With
// `stream`, an Ogg file stays compressed. False with `failure` saying why:
// a length the file cannot hold, one beyond the bound above, a run of junk
// longer than kMaxOggJunk; for now only: memory `admit` refuses, or memory
// that ran out.
bool decodeSound(std::vector<uint8_t> bytes, bool stream, SoundData& out, LoadFailure& failure,
                 const SoundMemoryCheck& admit = {});

// The bytes an Ogg decoder reads from.
struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Sequential decoding of a streamed sound, with sample-exact seeking.
class SoundStream {
 public:
  explicit SoundStream(const SoundData& data);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  bool ok() const { return ok_; }
  // False when the stream opened but its header gives no channels or a rate
  // outside what is played; ok() is false then too.
  bool playable() const { return playable_; }
  int rate() const { return rate_; }
  int channels() const { return channels_; }  // 1 or 2
  int64_t frames() const { return frames_; }
  bool seek(int64_t frame);
  // Up to `frames` frames as interleaved 16-bit samples of the sound's own
  // channel count; 0 at the end of the stream or on a decoding error.
  int read(int16_t* out, int frames);

 private:
  MemorySource source_;
  std::unique_ptr<OggVorbis_File> file_;
  int fileChannels_ = 0;
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
  bool playable_ = true;
  bool ok_ = false;
};

}  // namespace pitvane::platform::detail
