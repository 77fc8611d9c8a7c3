#include "platform/sound/sound_data.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/little_endian.h"

namespace pitvane::platform::detail {

namespace {

// A Vorbis packet gives at most 4096 frames (half the longest block, 8192)
// and takes at least two bytes of the file (one of data, one of lacing).
constexpr uint64_t kMostOggFramesPerByte = 2048;

// Rates outside this range no sound card plays; a header that gives one is
// damaged (at two billion frames a second the mixer's resampling would read
// a handful of frames for every second it plays).
constexpr long kLowestRate = 1000, kHighestRate = 384000;

bool playableFormat(long channels, long rate) { return channels >= 1 && rate >= kLowestRate && rate <= kHighestRate; }

// The memory `admit` refuses, as the failure of a sound in `format`.
bool admitted(const SoundMemoryCheck& admit, uint64_t bytes, const char* format, std::string& error) {
  std::string problem = admit ? admit(bytes) : std::string();
  if (problem.empty()) return true;
  error = std::string(format) + ": " + problem;
  return false;
}

bool decodeWav(const std::vector<uint8_t>& b, SoundData& out, std::string& error, const SoundMemoryCheck& admit) {
  if (b.size() < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return error = "WAV: not a WAVE file", false;
  int format = 0, channels = 0, bits = 0, rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  for (size_t pos = 12; pos + 8 <= b.size();) {
    uint32_t size = le32(b.data() + pos + 4);
    const uint8_t* body = b.data() + pos + 8;
    size_t available = b.size() - pos - 8;
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
      if (size < 16 || available < 16) return error = "WAV: truncated format chunk", false;
      format = le16(body);
      channels = le16(body + 2);
      rate = static_cast<int>(le32(body + 4));
      bits = le16(body + 14);
      if (format == 0xFFFE && size >= 26 && available >= 26) format = le16(body + 24);  // extensible
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      if (size > available) return error = "WAV: truncated sample data", false;
      data = body;
      dataSize = size;
    }
    if (size > available) break;
    pos += 8 + size + (size & 1);
  }
  if (!format) return error = "WAV: no format chunk", false;
  if (format != 1 || (bits != 8 && bits != 16)) return error = "WAV: only 8- and 16-bit PCM is supported", false;
  if (!playableFormat(channels, rate)) return error = "WAV: bad channel count or rate", false;
  if (!data) return error = "WAV: no data chunk", false;
  int bytesPerFrame = channels * bits / 8;
  out.rate = rate;
  out.channels = std::min(channels, 2);
  out.frames = static_cast<int64_t>(dataSize / bytesPerFrame);
  if (!admitted(admit, uint64_t(out.frames) * out.channels * sizeof(int16_t), "WAV", error)) return false;
  out.samples.resize(static_cast<size_t>(out.frames) * out.channels);
  for (int64_t f = 0; f < out.frames; ++f) {
    for (int c = 0; c < out.channels; ++c) {
      const uint8_t* p = data + f * bytesPerFrame + c * bits / 8;
      out.samples[f * out.channels + c] =
          bits == 8 ? static_cast<int16_t>((p[0] - 128) << 8) : static_cast<int16_t>(le16(p));
    }
  }
  return true;
}

size_t memRead(void* ptr, size_t size, size_t count, void* source) {
  auto* src = static_cast<MemorySource*>(source);
  size_t n = size ? std::min(size * count, src->size - src->pos) / size * size : 0;
  std::memcpy(ptr, src->data + src->pos, n);
  src->pos += n;
  return size ? n / size : 0;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
  auto* src = static_cast<MemorySource*>(source);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(src->pos)
                                      : static_cast<int64_t>(src->size);
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(src->size)) return -1;
  src->pos = static_cast<size_t>(target);
  return 0;
}

long memTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {memRead, memSeek, nullptr, memTell};

// The reason the file's bytes outside its pages are refused, or "": one
// forward walk over the pages (checksums and all, as libogg finds them),
// measuring each run of bytes that no page holds.
std::string oggJunkProblem(const std::vector<uint8_t>& bytes) {
  constexpr size_t kPiece = 64 << 10;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  struct Clear {
    ogg_sync_state* sync;
    ~Clear() { ogg_sync_clear(sync); }
  } clear{&sync};
  uint64_t run = 0, runStart = 0, at = 0;  // `at`: bytes accounted for
  for (size_t fed = 0; fed < bytes.size();) {
    size_t piece = std::min(kPiece, bytes.size() - fed);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(piece));
    if (!buffer) return "out of memory";
    std::memcpy(buffer, bytes.data() + fed, piece);
    ogg_sync_wrote(&sync, static_cast<long>(piece));
    fed += piece;
    ogg_page page;
    for (long n; (n = ogg_sync_pageseek(&sync, &page)) != 0;) {
      if (n < 0) {
        if (run == 0) runStart = at;
        run += uint64_t(-n);
      } else {
        run = 0;
      }
      at += uint64_t(n < 0 ? -n : n);
      if (run > kMaxOggJunk) break;
    }
    if (run > kMaxOggJunk) break;
  }
  if (run <= kMaxOggJunk) {
    // Bytes still waiting for the rest of a page at the end are junk too.
    if (run == 0) runStart = at;
    run += bytes.size() - at;
    if (run <= kMaxOggJunk) return {};
  }
  return "damaged (more than " + std::to_string(kMaxOggJunk) + " bytes that are not Ogg pages from byte " +
         std::to_string(runStart) + ")";
}

}  // namespace

SoundStream::SoundStream(const SoundData& data)
    : source_{data.encoded.data(), data.encoded.size(), 0}, file_(std::make_unique<OggVorbis_File>()) {
  if (ov_open_callbacks(&source_, file_.get(), nullptr, 0, kMemoryCallbacks) != 0) {
    file_.reset();
    return;
  }
  vorbis_info* info = ov_info(file_.get(), -1);
  if (!info) return;
  playable_ = playableFormat(info->channels, info->rate);
  if (!playable_) return;
  fileChannels_ = info->channels;
  channels_ = std::min(fileChannels_, 2);
  rate_ = static_cast<int>(info->rate);
  frames_ = ov_pcm_total(file_.get(), -1);
  ok_ = frames_ >= 0;
}

SoundStream::~SoundStream() {
  if (file_) ov_clear(file_.get());
}

bool SoundStream::seek(int64_t frame) { return ok_ && ov_pcm_seek(file_.get(), frame) == 0; }

int SoundStream::read(int16_t* out, int frames) {
  if (!ok_ || frames <= 0) return 0;
  int16_t scratch[4096];
  int maxFrames = std::min(frames, static_cast<int>(std::size(scratch)) / fileChannels_);
  int section = 0;
  // A gap in the data (a lost page) is skipped. Each gap uses up data, so
  // the loop ends, however many gaps a damaged file has.
  long bytes;
  do {
    bytes = ov_read(file_.get(), reinterpret_cast<char*>(scratch), maxFrames * fileChannels_ * 2, 0, 2, 1, &section);
  } while (bytes == OV_HOLE);
  if (bytes <= 0) return 0;
  int got = static_cast<int>(bytes / (2 * fileChannels_));
  for (int f = 0; f < got; ++f) {
    for (int c = 0; c < channels_; ++c) out[f * channels_ + c] = scratch[f * fileChannels_ + c];
  }
  return got;
}

namespace {

bool decodeSoundData(std::vector<uint8_t> bytes, bool stream, SoundData& out, std::string& error,
                     const SoundMemoryCheck& admit) {
  out = SoundData{};
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes, out, error, admit);
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
    error = "not a WAV or Ogg Vorbis file";
    return false;
  }
  if (std::string junk = oggJunkProblem(bytes); !junk.empty()) {
    error = "Ogg Vorbis: " + junk;
    return false;
  }
  if (stream && !admitted(admit, bytes.size(), "Ogg Vorbis", error)) return false;
  out.encoded = std::move(bytes);
  SoundStream reader(out);
  if (!reader.ok()) {
    out = SoundData{};
    error = reader.playable() ? "Ogg Vorbis: not a readable Vorbis stream" : "Ogg Vorbis: bad channel count or rate";
    return false;
  }
  out.rate = reader.rate();
  out.channels = reader.channels();
  out.frames = reader.frames();
  // The length is the claim of the last page. A claim no file of this size
  // could hold, or longer than a sound decoded whole may be, is refused at
  // once; a streamed sound only ever reads what is there.
  const uint64_t mostFrames = uint64_t(out.encoded.size()) * kMostOggFramesPerByte;
  if (uint64_t(out.frames) > mostFrames) {
    error = "Ogg Vorbis: damaged (claims " + std::to_string(out.frames) + " frames, more than its " +
            std::to_string(out.encoded.size()) + " bytes can hold)";
    out = SoundData{};
    return false;
  }
  if (stream) return true;
  if (uint64_t(out.frames) * out.channels * sizeof(int16_t) > kMaxDecodedSoundBytes) {
    error = "Ogg Vorbis: " + std::to_string(out.frames) + " frames are more than the " +
            std::to_string(kMaxDecodedSoundBytes >> 20) + " MiB a sound decoded whole may take";
    out = SoundData{};
    return false;
  }
  if (!admitted(admit, uint64_t(out.frames) * out.channels * sizeof(int16_t), "Ogg Vorbis", error)) {
    out = SoundData{};
    return false;
  }

  // Samples are kept as they are decoded, so a claim longer than the data
  // costs only what the data holds.
  out.samples.reserve(static_cast<size_t>(out.frames) * out.channels);
  int64_t done = 0;
  int16_t piece[2048];
  while (done < out.frames) {
    int want = static_cast<int>(std::min<int64_t>(out.frames - done, std::size(piece) / 2));
    int got = reader.read(piece, want);
    if (got <= 0) break;
    out.samples.insert(out.samples.end(), piece, piece + static_cast<size_t>(got) * out.channels);
    done += got;
  }
  out.encoded.clear();
  out.encoded.shrink_to_fit();
  if (done < out.frames) {
    out = SoundData{};
    error = "Ogg Vorbis: truncated or damaged (" + std::to_string(done) + " of " + std::to_string(reader.frames()) +
            " frames decoded)";
    return false;
  }
  return true;
}

}  // namespace

// A failed allocation is a failed sound, never an exception for the caller.
// The memory check is the caller's; what it refuses is a refusal for now.
bool decodeSound(std::vector<uint8_t> bytes, bool stream, SoundData& out, LoadFailure& failure,
                 const SoundMemoryCheck& admit) {
  failure = LoadFailure{};
  SoundMemoryCheck admitForNow;
  if (admit)
    admitForNow = [&](uint64_t amount) {
      std::string problem = admit(amount);
      failure.forNow = !problem.empty();
      return problem;
    };
  try {
    return decodeSoundData(std::move(bytes), stream, out, failure.why, admitForNow);
  } catch (const std::bad_alloc&) {
    out = SoundData{};
    failure.why = "out of memory decoding the sound";
    failure.forNow = true;
    return false;
  }
}

}  // namespace pitvane::platform::detail
