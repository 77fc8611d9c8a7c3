// Received line to queued event. A reset is not applied here: the main thread
// applies it in queue order, so it never drops a line that came after it and
// its "ok_sync" answer leaves before the first "k" line of the new session.
#include "engine/net/line_dispatch.h"

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

bool dispatchLine(std::string_view line, uint64_t generation, EventFifo& events) {
  std::optional<ProtocolLine> parsed = parseLine(line);
  if (!parsed) return false;
  std::visit(
      [&](auto&& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, KeysLine>) events.push(KeysEvent{generation, value.keys, value.slot});
        else if constexpr (std::is_same_v<T, TextLine>) events.push(TextEvent{std::move(value.text)});
        else if constexpr (std::is_same_v<T, StartSyncLine>) events.push(ResetEvent{generation, true});
        else events.push(ResetEvent{generation, false});
      },
      *parsed);
  return true;
}

}  // namespace pitvane::engine::net
