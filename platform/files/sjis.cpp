#include "platform/files/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace pitvane::platform {

std::string sjisToUtf8(std::string_view sjis) {
  // Pure ASCII is by far the common case and needs no conversion at all.
  bool ascii = true;
  for (unsigned char c : sjis) ascii = ascii && c < 0x80;
  if (ascii) return std::string(sjis);

  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(sjis);
  std::string out;
  out.resize(sjis.size() * 3 + 4);
  char* in = const_cast<char*>(sjis.data());
  size_t inLeft = sjis.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: three bytes out per byte in
    // Invalid or truncated sequence: replace one byte and go on.
    *dst++ = '?';
    --dstLeft;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace pitvane::platform
