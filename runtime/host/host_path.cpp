#include "runtime/host/host_path.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>

namespace xylo {

namespace {

bool is_sjis_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Both code page 932 and UTF-8 keep ASCII as it is, so pure ASCII (most paths)
// skips iconv. An unconvertible byte is copied through and conversion goes on
// after it: a best effort beats losing the whole name.
std::string convert(const char* to, const char* from, std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // One code page 932 byte becomes at most three UTF-8 bytes; the other way
  // never grows. Raw copies are one byte for one byte.
  std::string out(text.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* write = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(converter, &in, &in_left, &write, &out_left) != static_cast<std::size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    *write++ = *in++;
    --in_left;
    --out_left;
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  iconv_close(converter);
  return out;
}

bool entry_exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Case is folded on the UTF-8 names, where every byte of a multi-byte
// character is 0x80 or above; in Shift_JIS a trail byte can look like an
// ASCII letter. Of several matches the bytewise smallest wins, so the
// choice does not depend on the order the directory happens to give.
bool find_ignoring_case(const std::string& directory, std::string_view name, std::string& found) {
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return false;
  bool any = false;
  while (dirent* entry = readdir(listing)) {
    std::string_view candidate(entry->d_name);
    if (!equal_ignoring_ascii_case(candidate, name)) continue;
    if (!any || candidate < std::string_view(found)) found.assign(candidate);
    any = true;
  }
  closedir(listing);
  return any;
}

// Walks the components of an already translated path, replacing each one
// that does not exist by a case-insensitive match in its directory. Once a
// component matches nothing, the rest stays as given.
std::string resolve_ignoring_case(const std::string& path) {
  std::string resolved;
  std::size_t position = 0;
  while (position < path.size()) {
    while (position < path.size() && path[position] == '/') resolved += path[position++];
    if (position == path.size()) break;
    std::size_t end = path.find('/', position);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + position, end - position);
    std::string exact = resolved + std::string(component);
    std::string match;
    if (entry_exists(exact)) {
      resolved = std::move(exact);
    } else if (find_ignoring_case(resolved, component, match)) {
      resolved += match;
    } else {
      resolved.append(path, position, std::string::npos);
      return resolved;
    }
    position = end;
  }
  return resolved;
}

}  // namespace

std::string sjis_separators_to_slashes(std::string_view path) {
  std::string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(out[i]);
    if (is_sjis_lead_byte(byte)) {
      // Skip the trail byte, but never a NUL or the end: a lone lead
      // byte is a character of its own.
      if (i + 1 < out.size() && out[i + 1] != '\0') ++i;
    } else if (byte == '\\') {
      out[i] = '/';
    }
  }
  return out;
}

std::string cp932_to_utf8(std::string_view text) { return convert("UTF-8", "CP932", text); }

std::string utf8_to_cp932(std::string_view text) { return convert("CP932", "UTF-8", text); }

std::string host_path(std::string_view sjis_path) {
  std::string path = cp932_to_utf8(sjis_separators_to_slashes(sjis_path));
  if (path.empty() || entry_exists(path)) return path;
  return resolve_ignoring_case(path);
}

}  // namespace xylo
