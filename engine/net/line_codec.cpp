// Parsing and writing protocol lines. Numbers are written the way the peer
// writes them (plain decimal, minus sign when negative) and read strictly: a
// field is a whole 32-bit integer or the line is dropped.
#include "engine/net/line_codec.h"

#include <charconv>

namespace pitvane::engine::net {
namespace {

// A whole field as a signed 32-bit integer; an optional plus sign is taken as
// the usual text-to-number conversions take it, anything else is refused.
std::optional<int32_t> parseInt32(std::string_view field) {
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
  }
  if (field.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// The field that starts at `from` (up to the next comma or the end) and the
// position after its comma, or npos when it was the last field.
std::pair<std::string_view, std::size_t> fieldAt(std::string_view line, std::size_t from) {
  std::size_t comma = line.find(',', from);
  if (comma == std::string_view::npos) return {line.substr(from), std::string_view::npos};
  return {line.substr(from, comma - from), comma + 1};
}

// "k,<keys>,<slot>[,...]": fields past the third are not looked at.
std::optional<ProtocolLine> parseKeys(std::string_view line, std::size_t next) {
  if (next == std::string_view::npos) return std::nullopt;
  auto [keysField, afterKeys] = fieldAt(line, next);
  if (afterKeys == std::string_view::npos) return std::nullopt;
  auto [slotField, afterSlot] = fieldAt(line, afterKeys);
  (void)afterSlot;
  std::optional<int32_t> keys = parseInt32(keysField);
  std::optional<int32_t> slot = parseInt32(slotField);
  if (!keys || !slot || *slot < 0 || *slot >= kRingSlots) return std::nullopt;
  return KeysLine{*keys, *slot};
}

}  // namespace

// The first field picks the kind; comparison is exact, case and length.
std::optional<ProtocolLine> parseLine(std::string_view line) {
  auto [first, next] = fieldAt(line, 0);
  if (first == "k") return parseKeys(line, next);
  if (first == "s") return TextLine{std::string(line.size() >= 2 ? line.substr(2) : std::string_view())};
  if (first == "start_sync") return StartSyncLine{};
  if (first == "ok_sync") return OkSyncLine{};
  return std::nullopt;
}

// Keys go out as signed decimal so that a word with bit 31 set reads back
// as the same 32 bits.
std::string encodeKeys(int32_t keys, int32_t slot) {
  return "k," + std::to_string(keys) + "," + std::to_string(slot) + "\n";
}

std::optional<std::string> textRefusal(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos)
    return std::string("a text sent to the peer may not hold a line feed or a carriage return");
  if (text.size() > kMaxTextBytes)
    return "a text sent to the peer may hold at most " + std::to_string(kMaxTextBytes) + " bytes, not " +
           std::to_string(text.size());
  return std::nullopt;
}

// The text goes out as given: the line format has no escape, and escaping
// would change the bytes every peer reads. Texts that could not go out
// whole are refused before they get here (textRefusal).
std::string encodeText(std::string_view text) {
  std::string line = "s,";
  line.append(text);
  line.push_back('\n');
  return line;
}

bool isTextLine(std::string_view line) { return line.starts_with("s,"); }

std::string encodeStartSync() { return "start_sync\n"; }
std::string encodeOkSync() { return "ok_sync\n"; }

}  // namespace pitvane::engine::net
