// Test helpers: scratch folders and encoders that make fixture images,
// sounds and archives in the test itself, so nothing binary is checked in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/media/encoders.h"

namespace pvtest {

using Bytes = pitvane::media::Bytes;

// A fresh folder under /tmp, removed with everything in it on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file at `relative` (folders made as needed); returns its full path.
  std::string write(const std::string& relative, const Bytes& bytes) const;
  std::string write(const std::string& relative, const std::string& text) const;

 private:
  std::string path_;
};

// The media encoders, under the names the tests use.
using pitvane::media::encodeBmp;
using pitvane::media::encodeJpeg;
using pitvane::media::encodeOgg;
using pitvane::media::encodePng;
using pitvane::media::encodeWav;
using pitvane::media::writePngFile;

// Writes a ZIP archive of (name, bytes) entries at `path`, encrypted with `key` (AES-256)
// unless it is empty.
void makeZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries,
             const std::string& key);

Bytes toBytes(const std::string& text);

// A ZIP64 archive of `count` empty stored entries "e0", "e1"..., each name
// padded with '_' to `nameBytes` when that is longer. It ends in its end
// record: ZIP64 record, locator, end-of-directory record (no comment).
std::string emptyEntriesZip(uint64_t count, std::size_t nameBytes = 0);

// Such an archive with its ZIP64 record claiming `entries` instead.
std::string claimingZip64Entries(std::string zip, uint64_t entries);

// Writes at `path` an archive whose ZIP64 record claims `entries` entries
// in a directory that runs from the file's start to the record, as long as
// the ZIP reader requires for that many (46 bytes an entry): the file starts
// with a hole that long, which takes no disk space, and ends with three
// entries and the end records, the last `distance` bytes from the end.
void writeZipClaimingEntries(const std::string& path, uint64_t entries, std::size_t distance);

// An archive that ends in its end-of-directory record (no comment) with
// bytes of padding after the record, so that the record starts `distance`
// bytes from the end of the file (22 or more).
std::string withEndRecordFromTheEnd(std::string zip, std::size_t distance);

// Damaged files, made by hand where the encoders would refuse to write them.

// A ZIP archive of one stored entry holding `data` whose headers claim
// `claimedSize` bytes (in a ZIP64 record when that does not fit 32 bits).
Bytes zipClaiming(const std::string& name, const Bytes& data, uint64_t claimedSize);

// A PNG that declares width x height 8-bit RGBA pixels but holds only an
// empty data chunk.
Bytes pngHeaderOnly(uint32_t width, uint32_t height);

// A grey width x height progressive JPEG of `scans` scans: its DC scan, then
// its AC scan `scans` - 1 times. The repeats are legal to the decoder (each
// sends the coefficients again from the first bit) and cost a few bytes each.
Bytes progressiveJpegOfScans(int width, int height, int scans);

// A BMP whose headers declare width x height at `bits` per pixel with the
// given compression (0 plain rows, 1 RLE8), followed by `pixelData`.
Bytes bmpDeclaring(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& pixelData);

// The pages of an Ogg file, in order, each as its bytes stand.
std::vector<Bytes> oggPages(const Bytes& ogg);

// An Ogg file whose last page claims `granule` as its end position.
Bytes oggWithLastGranule(const Bytes& ogg, int64_t granule);

// An Ogg file whose identification header gives `rate` frames a second.
Bytes oggWithRate(const Bytes& ogg, uint32_t rate);

// An Ogg file with `gaps` empty pages after its headers, each skipping a
// page number, so that the decoder meets that many gaps in a row.
Bytes oggWithGaps(const Bytes& ogg, int gaps);

}  // namespace pvtest
