/*
 * Builds fixture files for the platform tests: a scratch folder under /tmp that is deleted with
 * its contents, ZIP archives made through libzip or written byte by byte, and inconsistent PNG,
 * JPEG, BMP and Ogg files. The hand-written ZIP records are little-endian and are appended with
 * put (to a std::string) or put16/put32/put64 (to Bytes). emptyEntriesZip makes the base archive,
 * and claimingZip64Entries, withEndRecordFromTheEnd and writeZipClaimingEntries patch it at
 * offsets counted from its end, so they depend on its exact tail: a 56-byte ZIP64 record, a
 * 20-byte locator and a 22-byte end record. Each Ogg edit splits a file with oggPages, changes
 * header bytes, recomputes the page CRC with sealOggPage and joins the pages again.
 */
#include "fixtures.h"

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pvtest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  char templ[] = "/tmp/pitvane-platform-XXXXXX";
  // mkdtemp replaces the XXXXXX in templ in place with a unique suffix and creates the folder.
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps the destructor from throwing if removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& relative, const Bytes& bytes) const {
  fs::path full = fs::path(path_) / relative;
  // `relative` may name sub-folders, so they are created before the file is opened.
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return full.string();
}

std::string ScratchDir::write(const std::string& relative, const std::string& text) const {
  return write(relative, toBytes(text));
}

Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void makeZip(const std::string& path, const std::vector<std::pair<std::string, Bytes>>& entries,
             const std::string& key) {
  fs::create_directories(fs::path(path).parent_path());
  int error = 0;
  // ZIP_TRUNCATE replaces any archive already at `path`.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    // libzip reads the buffer at zip_close, so it must outlive this loop: copy it.
    void* copy = std::malloc(bytes.size() + 1);
    // The extra byte keeps the allocation size non-zero for an empty entry, since malloc(0) may
    // return null.
    std::memcpy(copy, bytes.data(), bytes.size());
    // The final 1 tells libzip to free `copy` itself once the source is done, so ownership passes
    // to the archive.
    zip_source_t* src = zip_source_buffer(z, copy, bytes.size(), 1);
    zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // Every entry gets the same key; an empty key leaves all of them unencrypted.
    if (!key.empty()) zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, key.c_str());
  }
  // libzip writes the archive to disk only here, so a failure to write shows up at this call.
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

namespace {

// Appends the low `bytes` bytes of value in little-endian order, with zeros beyond the eighth:
// put(s, 0x1234, 2) appends 0x34 then 0x12, and put(s, 0, 16) appends 16 zeros.
void put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += i < 8 ? char(value >> (8 * i)) : '\0';
}

}  // namespace

// Written record by record: making it through the ZIP library entry by
// entry would take far longer.
std::string emptyEntriesZip(uint64_t count, std::size_t nameBytes) {
  std::string local, central;
  // Only a capacity hint: 46 fixed bytes per directory record plus the name, counting each name as
  // at least 8 bytes.
  central.reserve(count * (46 + std::max<std::size_t>(nameBytes, 8)));
  for (uint64_t i = 0; i < count; ++i) {
    std::string name = "e" + std::to_string(i);
    // Shorter names are padded and longer ones are kept as they are: nameBytes 5 turns "e3" into
    // "e3___".
    if (name.size() < nameBytes) name.resize(nameBytes, '_');
    // Nothing reads a local header before its entry is opened: a long name
    // is written in the directory only, so a large directory costs the test
    // its own size and no more.
    const std::string localName = nameBytes == 0 ? name : "";
    // The local header's position, recorded before it is written, goes into the matching directory
    // record.
    const uint64_t offset = local.size();
    // A 30-byte local header: signature, version 20, 20 zero bytes, then the name length and a
    // zero extra length.
    put(local, 0x04034b50, 4);
    put(local, 20, 2);
    put(local, 0, 16);  // flags, method, time, date, CRC, sizes
    put(local, 0, 4);
    put(local, localName.size(), 2);
    put(local, 0, 2);
    local += localName;
    // A 46-byte directory record: signature, two versions, 20 zero bytes, the name length, 12 zero
    // bytes and the local header's offset.
    put(central, 0x02014b50, 4);
    put(central, 20, 2);
    put(central, 20, 2);
    put(central, 0, 16);  // flags, method, time, date, CRC, sizes
    put(central, 0, 4);
    put(central, name.size(), 2);
    put(central, 0, 12);  // extra, comment, disk, attributes
    put(central, offset, 4);
    central += name;
  }
  // The local headers come first, so the directory starts at local.size(), which is the offset the
  // ZIP64 record stores.
  std::string zip = local + central;
  const uint64_t zip64End = zip.size();
  put(zip, 0x06064b50, 4);
  // 44 is the record's 56 bytes less its signature and this size field.
  put(zip, 44, 8);
  put(zip, 45, 2);
  put(zip, 45, 2);
  put(zip, 0, 8);  // disks
  // Entries on this disk, total entries, directory size and directory offset, each 64 bits wide.
  put(zip, count, 8);
  put(zip, count, 8);
  put(zip, central.size(), 8);
  put(zip, local.size(), 8);
  // Locator: signature, disk 0, the ZIP64 record's offset, one disk in total.
  put(zip, 0x07064b50, 4);
  put(zip, 0, 4);
  put(zip, zip64End, 8);
  put(zip, 1, 4);
  put(zip, 0x06054b50, 4);
  put(zip, 0, 4);
  // All-ones counts, size and offset send readers on to the ZIP64 record; the comment length is 0,
  // so the archive ends with this record.
  put(zip, 0xFFFF, 2);
  put(zip, 0xFFFF, 2);
  put(zip, 0xFFFFFFFF, 4);
  put(zip, 0xFFFFFFFF, 4);
  put(zip, 0, 2);
  return zip;
}

std::string claimingZip64Entries(std::string zip, uint64_t entries) {
  // The two entry counts sit 24 bytes into the ZIP64 record, which begins 22 + 20 + 56 bytes from
  // the end; for a 1000-byte archive they are at 926. zip must end with that tail and have no
  // padding.
  const std::size_t onThisDisk = zip.size() - 22 - 20 - 56 + 24;
  std::string claim;
  put(claim, entries, 8);
  put(claim, entries, 8);
  // The replacement is 16 bytes for 16 bytes, so every other offset stays valid.
  zip.replace(onThisDisk, 16, claim);
  return zip;
}

void writeZipClaimingEntries(const std::string& path, uint64_t entries, std::size_t distance) {
  // Three real entries, with the end record moved `distance` bytes from the end by zero padding.
  std::string zip = withEndRecordFromTheEnd(emptyEntriesZip(3), distance);
  // The end record starts `distance` bytes from the end; the locator (20 bytes) and the ZIP64
  // record (56 bytes) come before it.
  const std::size_t zip64End = zip.size() - distance - 20 - 56;
  // 46 bytes is a directory record with an empty name, so this is the smallest directory that
  // could hold `entries` records.
  const uint64_t hole = entries * 46;
  std::string claim;
  put(claim, entries, 8);
  put(claim, entries, 8);
  put(claim, hole + zip64End, 8);  // the directory's bytes: from the file's start
  put(claim, 0, 8);                // to the ZIP64 record
  // Overwrites both counts, the directory size and the directory offset, 32 bytes in all, starting
  // after the record's signature, size and version and disk fields.
  zip.replace(zip64End + 24, 32, claim);
  std::string where;
  put(where, hole + zip64End, 8);
  // Past the record, the locator's offset field starts after its signature and disk number; it
  // must point to where the record lands once the hole is in front of it.
  zip.replace(zip64End + 56 + 8, 8, where);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  // Seeking past the end of the new file leaves an unwritten region that reads back as zeros.
  out.seekp(std::streamoff(hole));
  out.write(zip.data(), std::streamsize(zip.size()));
}

std::string withEndRecordFromTheEnd(std::string zip, std::size_t distance) {
  // distance must be at least 22. The end record is the last 22 bytes, so growing by distance - 22
  // puts its start `distance` from the end: a 100-byte archive with distance 30 becomes 108 bytes,
  // with the record at 78.
  zip.resize(zip.size() - 22 + distance, '\0');
  return zip;
}

namespace {

void put16(Bytes& b, uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(Bytes& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putBig32(Bytes& b, uint32_t v) {
  // PNG stores chunk lengths and CRCs big-endian, unlike the ZIP and Ogg fields.
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t zipCrc(const uint8_t* data, size_t size) {
  // The reflected CRC-32 shared by ZIP and PNG, starting from all ones and inverted at the end.
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

void pngChunk(Bytes& b, const char* kind, const Bytes& body) {
  // The length counts the body only, while the CRC covers the four type bytes and the body.
  putBig32(b, static_cast<uint32_t>(body.size()));
  Bytes typed(kind, kind + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  b.insert(b.end(), typed.begin(), typed.end());
  putBig32(b, zipCrc(typed.data(), typed.size()));
}

// Ogg's CRC: polynomial 0x04C11DB7, not reflected, over the page with its
// checksum field zero.
uint32_t oggCrc(const uint8_t* data, size_t size) {
  // Starts from zero with no final inversion, unlike zipCrc.
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000 ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
  }
  return crc;
}

void sealOggPage(Bytes& page) {
  // The CRC field, bytes 22 to 25 of the page header, is zeroed before the sum, and the new value
  // is stored little-endian so that it matches the edited bytes.
  std::memset(page.data() + 22, 0, 4);
  uint32_t crc = oggCrc(page.data(), page.size());
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

int64_t granuleOf(const Bytes& page) {
  uint64_t g = 0;
  // The granule position is bytes 6 to 13, little-endian; read as signed, all-ones bytes give -1.
  for (int i = 7; i >= 0; --i) g = g << 8 | page[6 + i];
  return static_cast<int64_t>(g);
}

Bytes joined(const std::vector<Bytes>& pages) {
  Bytes out;
  for (const Bytes& page : pages) out.insert(out.end(), page.begin(), page.end());
  return out;
}

}  // namespace

std::vector<Bytes> oggPages(const Bytes& ogg) {
  std::vector<Bytes> pages;
  // Stops once fewer than 27 bytes remain, so any shorter tail is dropped.
  for (size_t pos = 0; pos + 27 <= ogg.size();) {
    // A page is its 27-byte header, a lacing table of ogg[pos + 26] bytes, then a body whose size
    // is the sum of that table.
    size_t segments = ogg[pos + 26], size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += ogg[pos + 27 + i];
    pages.emplace_back(ogg.begin() + pos, ogg.begin() + pos + size);
    pos += size;
  }
  return pages;
}

Bytes zipClaiming(const std::string& name, const Bytes& data, uint64_t claimedSize) {
  // A claim of 0xFFFFFFFF or more goes in a ZIP64 extra field (id 1, 16 bytes): the claimed size
  // as the uncompressed size, then the real byte count as the compressed size.
  const bool zip64 = claimedSize >= 0xFFFFFFFF;
  const uint32_t crc = zipCrc(data.data(), data.size());
  Bytes extra;
  if (zip64) {
    put16(extra, 1);
    put16(extra, 16);
    put64(extra, claimedSize);
    put64(extra, data.size());
  }
  // One lambda writes both the local header and the central directory record, so both carry the
  // same sizes, CRC and extra field.
  auto header = [&](Bytes& b, bool central) {
    put32(b, central ? 0x02014B50 : 0x04034B50);
    if (central) put16(b, 45);  // made by
    put16(b, zip64 ? 45 : 20);  // needed to extract
    put16(b, 0);                // flags
    put16(b, 0);                // stored
    put16(b, 0);                // time
    put16(b, 0x21);             // date
    put32(b, crc);
    put32(b, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(data.size()));
    put32(b, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(claimedSize));
    put16(b, static_cast<uint16_t>(name.size()));
    put16(b, static_cast<uint16_t>(extra.size()));
    if (central) {
      put16(b, 0);  // comment
      put16(b, 0);  // disk
      put16(b, 0);  // internal attributes
      put32(b, 0);  // external attributes
      // The local header is the archive's first record, at offset 0.
      put32(b, 0);  // offset of the local header
    }
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), extra.begin(), extra.end());
  };
  Bytes zip;
  header(zip, false);
  zip.insert(zip.end(), data.begin(), data.end());
  const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
  header(zip, true);
  const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directoryAt;
  // End record: disks 0 and 0, one entry on this disk, one in total, then the directory's size and
  // offset, and no comment; there is no ZIP64 end record even when the entry uses ZIP64 sizes.
  put32(zip, 0x06054B50);
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, 1);
  put16(zip, 1);
  put32(zip, directorySize);
  put32(zip, directoryAt);
  put16(zip, 0);
  return zip;
}

Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  putBig32(header, width);
  putBig32(header, height);
  // Bit depth 8, colour type 6 (RGBA), then zero compression, filter and interlace methods.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  pngChunk(png, "IHDR", header);
  // The IDAT chunk is empty, so the declared pixels have no data.
  pngChunk(png, "IDAT", {});
  pngChunk(png, "IEND", {});
  return png;
}

// The encoder refuses a script that repeats a scan, so the file is encoded
// with one of each and the last scan's bytes (from its marker to the end
// marker) are copied in again.
Bytes progressiveJpegOfScans(int width, int height, int scans) {
  std::vector<uint8_t> gray(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) gray[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(x * 7 + y * 13);
  const Bytes jpeg = pitvane::media::encodeTwoScanGrayJpeg(width, height, gray);
  // Searches back from just before the two-byte end marker for the last scan marker; if none is
  // found it stops at 0.
  size_t lastScan = jpeg.size() - 2;
  while (lastScan > 0 && !(jpeg[lastScan] == 0xFF && jpeg[lastScan + 1] == 0xDA)) --lastScan;
  const Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);
  Bytes out(jpeg.begin(), jpeg.end() - 2);
  // out already holds one copy of the last scan, so scans - 2 more are added: scans 5 gives three
  // extra copies, and scans 2 or less leaves the two-scan file unchanged.
  for (int i = 2; i < scans; ++i) out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

Bytes bmpDeclaring(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& pixelData) {
  // Four bytes per palette entry and 2^bits entries, so 8 bits takes 1024 bytes; above 8 bits
  // there is no palette.
  const uint32_t paletteSize = bits <= 8 ? 4u << bits : 0;
  // 14-byte file header plus 40-byte info header.
  const uint32_t offset = 14 + 40 + paletteSize;
  Bytes bmp = {'B', 'M'};
  put32(bmp, offset + static_cast<uint32_t>(pixelData.size()));
  put32(bmp, 0);
  put32(bmp, offset);
  put32(bmp, 40);
  put32(bmp, static_cast<uint32_t>(width));
  put32(bmp, static_cast<uint32_t>(height));
  put16(bmp, 1);
  put16(bmp, bits);
  put32(bmp, compression);
  // The image size field is the length of pixelData, whatever the declared dimensions require.
  put32(bmp, static_cast<uint32_t>(pixelData.size()));
  put32(bmp, 2835);
  put32(bmp, 2835);
  put32(bmp, 0);
  put32(bmp, 0);
  // The palette is left all zero.
  bmp.resize(bmp.size() + paletteSize, 0);
  bmp.insert(bmp.end(), pixelData.begin(), pixelData.end());
  return bmp;
}

Bytes oggWithLastGranule(const Bytes& ogg, int64_t granule) {
  std::vector<Bytes> pages = oggPages(ogg);
  // The file must have at least one page.
  Bytes& last = pages.back();
  for (int i = 0; i < 8; ++i) last[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
  sealOggPage(last);
  return joined(pages);
}

// The identification packet opens the first page, after its lacing:
// type 1, "vorbis", version (4 bytes), channels (1), rate (4, little-endian).
Bytes oggWithRate(const Bytes& ogg, uint32_t rate) {
  std::vector<Bytes> pages = oggPages(ogg);
  Bytes& first = pages.front();
  // Skips the 27-byte header, the lacing table, then 12 bytes of the packet: type (1), "vorbis"
  // (6), version (4) and channels (1).
  size_t rateAt = 27 + first[26] + 12;
  for (int i = 0; i < 4; ++i) first[rateAt + i] = static_cast<uint8_t>(rate >> (8 * i));
  sealOggPage(first);
  return joined(pages);
}

Bytes oggWithGaps(const Bytes& ogg, int gaps) {
  std::vector<Bytes> pages = oggPages(ogg);
  size_t firstAudio = 0;
  while (firstAudio < pages.size() && granuleOf(pages[firstAudio]) <= 0) ++firstAudio;
  std::vector<Bytes> holey(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(firstAudio));
  for (int k = 0; k < gaps; ++k) {
    // Reuses the first page's header for its capture pattern, version and serial number; every
    // other field is overwritten below.
    Bytes page(pages[0].begin(), pages[0].begin() + 27);  // the serial number of the stream
    page[5] = 0;                                          // no flags
    for (int i = 0; i < 8; ++i) page[6 + i] = 0xFF;       // no packet ends here
    // Numbers 1000, 1002, 1004...: each inserted page differs by two from the one before it, so
    // none continues its predecessor's numbering.
    uint32_t number = 1000 + 2 * static_cast<uint32_t>(k);
    for (int i = 0; i < 4; ++i) page[18 + i] = static_cast<uint8_t>(number >> (8 * i));
    page[26] = 0;  // no segments
    sealOggPage(page);
    holey.push_back(page);
  }
  // The audio pages are appended unedited, so their stored CRCs still hold.
  holey.insert(holey.end(), pages.begin() + static_cast<std::ptrdiff_t>(firstAudio), pages.end());
  return joined(holey);
}

}  // namespace pvtest
