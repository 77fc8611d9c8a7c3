#include "platform/sound/sound_files.h"

#include "platform/error.h"
#include "platform/files/file.h"
#include "platform/sound/sound.h"

namespace pitvane::platform::detail {

// The size tells a file named again from another of its name, so a name not
// seen yet is looked up once, by the read. A failure for now (no room while
// other sounds live) is not remembered: deleting them makes room.
std::shared_ptr<const SoundData> SoundFiles::load(const char* path, const std::string& name, bool streamed,
                                                  std::string& message) {
  const int mode = streamed ? 1 : 0;
  int64_t size = failed_.named(name) || loaded_.contains(name) ? fileSize(path) : -1;
  if (const std::string* earlier = failed_.again(name, size, mode)) {
    message = *earlier;
    return nullptr;
  }
  if (auto shared = size >= 0 ? alreadyLoaded(name, size, streamed) : nullptr) return shared;
  auto bytes = readWholeFile(path);
  if (!bytes) {
    message = "sound load: " + lastError();
    return nullptr;
  }
  size = static_cast<int64_t>(bytes->size());
  SoundData decoded;
  LoadFailure failure;
  if (!decodeSound(std::move(*bytes), streamed, decoded, failure,
                   [this](uint64_t amount) { return memoryProblem(amount); })) {
    message = "sound load: " + name + ": " + failure.why;
    if (!failure.forNow) failed_.remember(name, size, mode, message);
    return nullptr;
  }
  failed_.forget(name);
  auto data = counted(std::move(decoded), name);
  loaded_.emplace(name, LoadedFile{streamed, size, data});
  return data;
}

std::shared_ptr<const SoundData> SoundFiles::alreadyLoaded(const std::string& name, int64_t size, bool streamed) const {
  auto [from, to] = loaded_.equal_range(name);
  for (auto it = from; it != to; ++it)
    if (it->second.size == size && it->second.streamed == streamed) return it->second.data.lock();
  return nullptr;
}

// Counts a sound's memory while it lives and forgets its file with it.
// (Sounds are let go on the main thread: deleting one stops its voices
// first, so the mixer never holds the last reference. The files live as
// long as the process.)
std::shared_ptr<const SoundData> SoundFiles::counted(SoundData&& data, const std::string& name) {
  uint64_t bytes = data.samples.size() * sizeof(int16_t) + data.encoded.size();
  bytes_ += bytes;
  return std::shared_ptr<const SoundData>(new SoundData(std::move(data)), [this, bytes, name](const SoundData* done) {
    bytes_ -= bytes;
    auto [from, to] = loaded_.equal_range(name);
    for (auto it = from; it != to;) it = it->second.data.expired() ? loaded_.erase(it) : std::next(it);
    delete done;
  });
}

// The reason `bytes` more would take sound memory past its bound, or "".
std::string SoundFiles::memoryProblem(uint64_t bytes) const {
  if (bytes <= kMaxLiveSoundBytes && bytes_ <= kMaxLiveSoundBytes - bytes) return {};
  return "sounds would take more than " + std::to_string(kMaxLiveSoundBytes >> 20) + " MiB (" +
         std::to_string(bytes_ >> 20) + " MiB held, " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB more)";
}

}  // namespace pitvane::platform::detail
