// The peer link's text protocol: lines of comma-separated fields, each ended
// by one line feed. Four kinds of line carry meaning ("k,<keys>,<slot>",
// "s,<text>", "start_sync", "ok_sync"); every other line means nothing and is
// dropped. Bytes from the peer are untrusted: parsing never throws, never
// allocates beyond one bounded line, and turns anything malformed into "no
// event".
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pitvane::engine::net {

// A line without its line end may grow to this many bytes; one byte more and
// the peer is cut off.
inline constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;

// The longest text a script may send: its line ("s," and the text) must
// fit the peer's line limit, or the peer would cut the link.
inline constexpr std::size_t kMaxTextBytes = kMaxLineBytes - 2;

// The number of lockstep ring slots; a "k" line names one of them.
inline constexpr int kRingSlots = 8;

struct KeysLine {
  int32_t keys;
  int32_t slot;
  bool operator==(const KeysLine&) const = default;
};
struct TextLine {
  std::string text;
  bool operator==(const TextLine&) const = default;
};
struct StartSyncLine {
  bool operator==(const StartSyncLine&) const = default;
};
struct OkSyncLine {
  bool operator==(const OkSyncLine&) const = default;
};
using ProtocolLine = std::variant<KeysLine, TextLine, StartSyncLine, OkSyncLine>;

// Reads one line (without its line feed). Nothing for an unknown first field,
// a "k" line with fewer than three fields, a keys or slot field that is not a
// 32-bit decimal integer, or a slot outside the ring. A lone "s" is the
// empty text.
std::optional<ProtocolLine> parseLine(std::string_view line);

// Why `text` cannot go out as one "s" line, or nothing when it can: a line
// feed would end the line early and the rest would reach the peer as lines
// of its own (a forged key word or session start), and a carriage return is
// a line end to peers that take CR LF as one; a text past kMaxTextBytes
// would pass the peer's line limit.
std::optional<std::string> textRefusal(std::string_view text);

// The exact bytes sent for each kind of line, line feed included.
std::string encodeKeys(int32_t keys, int32_t slot);
std::string encodeText(std::string_view text);
// True for a line that encodeText made (with or without its line feed).
bool isTextLine(std::string_view line);
std::string encodeStartSync();
std::string encodeOkSync();

// Cuts a byte stream into lines, whatever the segment boundaries. Holds at
// most one unfinished line, never more than kMaxLineBytes.
class LineSplitter {
 public:
  // Feeds received bytes; calls `onLine(std::string_view)` for each complete
  // line in order. False (and the rest dropped) once an unfinished line
  // passes the limit: the stream is then no longer read.
  template <class OnLine>
  bool feed(std::string_view bytes, OnLine&& onLine) {
    if (overflowed_) return false;
    while (!bytes.empty()) {
      std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        if (pending_.size() + bytes.size() > kMaxLineBytes) return overflow();
        pending_.append(bytes);
        return true;
      }
      if (pending_.empty()) {
        onLine(bytes.substr(0, end));
      } else {
        if (pending_.size() + end > kMaxLineBytes) return overflow();
        pending_.append(bytes.substr(0, end));
        onLine(std::string_view(pending_));
        pending_.clear();
      }
      bytes.remove_prefix(end + 1);
    }
    return true;
  }

  std::size_t pendingBytes() const { return pending_.size(); }

 private:
  bool overflow() {
    overflowed_ = true;
    pending_.clear();
    pending_.shrink_to_fit();
    return false;
  }

  std::string pending_;
  bool overflowed_ = false;
};

}  // namespace pitvane::engine::net
