// Inside the layer: integers stored least significant byte first, as the
// file formats it reads them (BMP, WAV, ZIP) store them.
#pragma once
#include <cstdint>

namespace pitvane::platform::detail {

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
inline uint64_t le64(const uint8_t* p) { return le32(p) | uint64_t(le32(p + 4)) << 32; }

}  // namespace pitvane::platform::detail
