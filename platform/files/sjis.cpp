#include "platform/files/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace pitvane::platform {

namespace {

// Both code page 932 and UTF-8 keep ASCII as it is, so pure ASCII (most
// text) skips iconv. A byte that does not convert becomes `replacement`, or
// stays as it is when that is NUL, and conversion goes on after it: a best
// effort beats losing the whole text.
std::string convert(const char* to, const char* from, std::string_view text, char replacement) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::string(text);

  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // One code page 932 byte becomes at most three UTF-8 bytes; the other way
  // never grows. A replaced byte is one byte for one byte.
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* write = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &write, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: the room above is enough
    *write++ = replacement ? replacement : *in;
    ++in;
    --inLeft;
    --outLeft;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(write - out.data()));
  iconv_close(converter);
  return out;
}

}  // namespace

std::string sjisToUtf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis, '?'); }

std::string sjisNameToUtf8(std::string_view sjis) { return convert("UTF-8", "CP932", sjis, '\0'); }

std::string utf8NameToSjis(std::string_view utf8) { return convert("CP932", "UTF-8", utf8, '\0'); }

}  // namespace pitvane::platform
