// Arbitrary bytes as a sound file (WAV or Ogg Vorbis, told apart by
// content): decoded whole as a sound effect is and played through a mixer
// of its own. An Ogg file is also kept compressed as music is and played
// looping, so the stream is read and sought where the loop sends it. A
// decoded sound holds as many samples as its frames and channels say; a
// refused one says why. The memory limit fuzz/run gives this target catches
// a small file that costs hundreds of megabytes. Ogg pages carry checksums
// that libogg checks before anything else, and the fuzzer cannot see inside
// libogg to learn them, so the mutator puts right the checksums of most of
// the Ogg inputs it makes.
#include <ogg/ogg.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/mixer.h"
#include "platform/sound/sound_data.h"

using namespace pitvane::platform::detail;

namespace {
// Rewrites the checksum of each whole page, wherever one starts.
void fixOggChecksums(uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; size - at >= 27;) {
    if (std::memcmp(data + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    std::size_t headerLength = 27 + std::size_t(data[at + 26]);
    if (headerLength > size - at) break;
    std::size_t bodyLength = 0;
    for (std::size_t i = 27; i < headerLength; ++i) bodyLength += data[at + i];
    if (bodyLength > size - at - headerLength) break;
    ogg_page page{data + at, long(headerLength), data + at + headerLength, long(bodyLength)};
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
}

// Output frames mixed per play: enough to pass a short sound's end and, for
// a looping one, its loop point more than once.
constexpr int kMixFrames = 4096;

// The mixer reads the sound in the pieces the audio callback asks for.
void play(std::shared_ptr<const SoundData> data, bool loop) {
  auto sound = std::make_shared<Sound>();
  sound->data = std::move(data);
  if (loop) {
    sound->loopTarget = sound->data->frames / 3;
    sound->loopEnd = sound->data->frames - sound->data->frames / 4;
  }
  Mixer mixer;
  mixer.play(sound, loop, 0);
  std::vector<int16_t> out(2 * 1024);
  for (int done = 0; done < kMixFrames; done += 1024) mixer.mix(out.data(), 1024);
}

// What a decoded sound promises whichever way it was decoded.
void checkDecoded(const SoundData& data, bool streamed) {
  if (data.rate <= 0 || data.channels < 1 || data.channels > 2 || data.frames < 0) __builtin_trap();
  if (data.streamed() != streamed) __builtin_trap();
  if (!streamed && data.samples.size() != std::size_t(data.frames) * std::size_t(data.channels)) __builtin_trap();
}

// Decodes one way; a refusal must say why.
std::shared_ptr<SoundData> decode(const uint8_t* bytes, std::size_t size, bool stream) {
  auto data = std::make_shared<SoundData>();
  pitvane::platform::LoadFailure failure;
  if (!decodeSound(std::vector<uint8_t>(bytes, bytes + size), stream, *data, failure)) {
    if (failure.why.empty()) __builtin_trap();
    return nullptr;
  }
  checkDecoded(*data, stream);
  return data;
}
}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t maxSize);

// One input in eight keeps whatever checksums the mutation left, so that
// skipping a damaged page stays tested too.
extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 8 != 0) fixOggChecksums(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (auto whole = decode(data, size, false)) play(whole, false);
  const bool ogg = size >= 4 && std::string_view(reinterpret_cast<const char*>(data), 4) == "OggS";
  if (ogg) {
    if (auto streamed = decode(data, size, true)) play(streamed, true);
  }
  return 0;
}
