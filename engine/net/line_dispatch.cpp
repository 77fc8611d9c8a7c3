// Received line to queued event. A reset is not applied here: the main thread
// applies it in queue order, so it never drops a line that came after it and
// its "ok_sync" answer leaves before the first "k" line of the new session.
#include "engine/net/line_dispatch.h"

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {

LineOutcome dispatchLine(std::string_view line, uint64_t generation, EventFifo& events) {
  std::optional<ProtocolLine> parsed = parseLine(line);
  if (!parsed) return LineOutcome::Ignored;
  PeerEvent event = std::visit(
      [&](auto&& value) -> PeerEvent {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, KeysLine>)
          return KeysEvent{generation, value.keys, value.slot};
        else if constexpr (std::is_same_v<T, TextLine>)
          return TextEvent{std::move(value.text)};
        else if constexpr (std::is_same_v<T, StartSyncLine>)
          return ResetEvent{generation, true};
        else
          return ResetEvent{generation, false};
      },
      *parsed);
  return events.push(std::move(event)) ? LineOutcome::Queued : LineOutcome::Refused;
}

}  // namespace pitvane::engine::net
