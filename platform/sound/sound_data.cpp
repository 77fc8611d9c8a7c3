#include "platform/sound/sound_data.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace pitvane::platform::detail {

namespace {

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool decodeWav(const std::vector<uint8_t>& b, SoundData& out, std::string& error) {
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
  if (channels < 1 || rate < 1000 || rate > 384000) return error = "WAV: bad channel count or rate", false;
  if (!data) return error = "WAV: no data chunk", false;
  int bytesPerFrame = channels * bits / 8;
  out.rate = rate;
  out.channels = std::min(channels, 2);
  out.frames = static_cast<int64_t>(dataSize / bytesPerFrame);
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
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(src->pos)
                                                             : static_cast<int64_t>(src->size);
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(src->size)) return -1;
  src->pos = static_cast<size_t>(target);
  return 0;
}

long memTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->pos); }

const ov_callbacks kMemoryCallbacks = {memRead, memSeek, nullptr, memTell};

}  // namespace

SoundStream::SoundStream(const SoundData& data)
    : source_{data.encoded.data(), data.encoded.size(), 0}, file_(std::make_unique<OggVorbis_File>()) {
  if (ov_open_callbacks(&source_, file_.get(), nullptr, 0, kMemoryCallbacks) != 0) {
    file_.reset();
    return;
  }
  vorbis_info* info = ov_info(file_.get(), -1);
  fileChannels_ = info ? info->channels : 0;
  channels_ = std::min(fileChannels_, 2);
  rate_ = info ? static_cast<int>(info->rate) : 0;
  frames_ = ov_pcm_total(file_.get(), -1);
  ok_ = fileChannels_ > 0 && rate_ > 0 && frames_ >= 0;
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
  long bytes = ov_read(file_.get(), reinterpret_cast<char*>(scratch), maxFrames * fileChannels_ * 2, 0, 2, 1,
                       &section);
  if (bytes == OV_HOLE) return read(out, frames);  // a gap in the data: skip it
  if (bytes <= 0) return 0;
  int got = static_cast<int>(bytes / (2 * fileChannels_));
  for (int f = 0; f < got; ++f) {
    for (int c = 0; c < channels_; ++c) out[f * channels_ + c] = scratch[f * fileChannels_ + c];
  }
  return got;
}

bool decodeSound(std::vector<uint8_t> bytes, bool stream, SoundData& out, std::string& error) {
  out = SoundData{};
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes, out, error);
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
    error = "not a WAV or Ogg Vorbis file";
    return false;
  }
  out.encoded = std::move(bytes);
  SoundStream reader(out);
  if (!reader.ok()) {
    out = SoundData{};
    error = "Ogg Vorbis: not a readable Vorbis stream";
    return false;
  }
  out.rate = reader.rate();
  out.channels = reader.channels();
  out.frames = reader.frames();
  if (stream) return true;

  out.samples.resize(static_cast<size_t>(out.frames) * out.channels);
  int64_t done = 0;
  while (done < out.frames) {
    int want = static_cast<int>(std::min<int64_t>(out.frames - done, 1024));
    int got = reader.read(out.samples.data() + done * out.channels, want);
    if (got <= 0) break;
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

}  // namespace pitvane::platform::detail
