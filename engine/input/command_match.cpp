// The recogniser walks the history from the present into the past: first
// each button's most recent press inside the button window, then the
// direction elements from the last to the first, each at an older frame than
// the one after it, no more recent than the latest button press.
#include "engine/input/command_match.h"

#include <algorithm>
#include <cstdint>

#include "engine/input/input.h"

namespace pitvane::engine {

namespace {

constexpr int kNotFound = -1;

// The first index in [from, to] (cut at the history's end) whose word has
// `held` as any-bit-set or as none-set, as asked.
int findIndex(const ButtonHistory& history, std::int64_t from, std::int64_t to, ButtonWord bits, bool held) {
  std::int64_t last = std::min<std::int64_t>(to, std::int64_t(history.size()) - 1);
  for (std::int64_t i = from; i <= last; ++i) {
    if (((history[i] & bits) != 0) == held) return int(i);
  }
  return kNotFound;
}

// Presses count as held from `latest` on after the next input step, so a
// later query cannot see them as fresh; of two records the older index wins
// because it covers more of the history.
void consume(const CCommand::commandPreset& preset, int latest, ConsumedTable& consumed) {
  for (ButtonWord mask : preset.button) {
    auto it = consumed.find(mask);
    if (it == consumed.end()) {
      consumed.emplace(mask, latest);
    } else if (it->second < latest) {
      it->second = latest;
    }
  }
}

}  // namespace

// Exact elements keep the perpendicular axis free: a pure down is not a
// down-forward. Diagonals and loose elements only ask for their own bits.
bool commandElementMatches(CCommand::commandType element, ButtonWord word) {
  ButtonWord required = element & ~CCommand::kLooseElement;
  if ((word & required) != required) return false;
  switch (element) {
    case 0:
      return (word & kDirections) == 0;
    case kDown:
    case kUp:
      return (word & (kLeft | kRight)) == 0;
    case kLeft:
    case kRight:
      return (word & (kUp | kDown)) == 0;
    default:
      return true;
  }
}

// Button phase first, because the latest press bounds where the direction
// sequence may end; a trigger asks for a release somewhere between the press
// and one frame past the window.
bool matchCommand(const CCommand::commandPreset& preset, const ButtonHistory& history, ConsumedTable& consumed) {
  int latest = 0;
  for (ButtonWord mask : preset.button) {
    if (preset.button_frame <= 0) return false;
    int pressed = findIndex(history, 0, std::int64_t(preset.button_frame) - 1, mask, true);
    if (pressed == kNotFound) return false;
    latest = std::max(latest, pressed);
    if (preset.trigger && findIndex(history, pressed + 1, preset.button_frame, mask, false) == kNotFound) return false;
  }
  if (preset.command.empty()) {
    consume(preset, latest, consumed);
    return true;
  }
  std::int64_t window = std::int64_t(preset.button_frame) + preset.command_frame;
  window = std::min<std::int64_t>(window, std::int64_t(history.size()));
  auto element = preset.command.rbegin();
  for (std::int64_t i = latest; i < window; ++i) {
    if (!commandElementMatches(*element, history[i])) continue;
    if (++element == preset.command.rend()) {
      consume(preset, latest, consumed);
      return true;
    }
  }
  return false;
}

// The table's lookup comes first so that an unknown command never touches
// the input manager.
bool matchCommand(const std::string& name, const CCommand& table, int player, bool mirrored) {
  auto entry = table.command_map.find(name);
  if (entry == table.command_map.end()) return false;
  CInput& input = CInput::instance();
  if (player < 0 || player >= CInput::kPlayers) return false;
  const ButtonHistory& history = mirrored ? input.mirroredHistory[player] : input.history[player];
  return matchCommand(entry->second, history, input.consumed[player]);
}

}  // namespace pitvane::engine
