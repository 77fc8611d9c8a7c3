// Bytes from a hostile peer: cut into segments anywhere, split into lines,
// dispatched to events, and applied to a lockstep ring the way the main
// thread applies them (with the wait's partial takes in between). Any line
// that parses must write back to the same line, and nothing may index past
// the ring.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "engine/net/event_fifo.h"
#include "engine/net/line_codec.h"
#include "engine/net/line_dispatch.h"
#include "engine/net/lockstep_ring.h"

using namespace pitvane::engine::net;

namespace {

void applyToRing(LockstepRing& ring, const PeerEvent& event) {
  if (const auto* keys = std::get_if<KeysEvent>(&event))
    ring.storeRemote(keys->slot, keys->keys);
  else if (std::holds_alternative<ResetEvent>(event))
    ring.reset();
}

// A parsed line writes back to itself, up to what the protocol ignores
// (fields past the third, a plus sign, "s" without its comma).
void checkRoundTrip(std::string_view line) {
  std::optional<ProtocolLine> parsed = parseLine(line);
  if (!parsed) return;
  std::string written;
  if (const auto* keys = std::get_if<KeysLine>(&*parsed))
    written = encodeKeys(keys->keys, keys->slot);
  else if (const auto* text = std::get_if<TextLine>(&*parsed))
    written = encodeText(text->text);
  else if (std::holds_alternative<StartSyncLine>(*parsed))
    written = encodeStartSync();
  else
    written = encodeOkSync();
  written.pop_back();
  if (parseLine(written) != parsed) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  LineSplitter splitter;
  EventFifo events;
  LockstepRing ring;
  uint64_t generation = 1;
  while (in.remaining_bytes() > 0) {
    std::string segment = in.ConsumeRandomLengthString(256);
    bool open = splitter.feed(segment, [&](std::string_view line) {
      checkRoundTrip(line);
      dispatchLine(line, generation, events);
    });
    if (!open) break;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0:
        for (const PeerEvent& event : events.takeLockstep()) applyToRing(ring, event);
        break;
      case 1:
        for (const PeerEvent& event : events.takeAll()) applyToRing(ring, event);
        break;
      case 2: {
        int32_t slot = ring.sendSlot();
        if (slot < 0 || slot >= kRingSlots) __builtin_trap();
        ring.storeLocal(slot, in.ConsumeIntegral<int32_t>());
        if (std::optional<KeyPair> pair = ring.take(); pair && pair->remote == kNoWord) __builtin_trap();
        break;
      }
      default:
        break;
    }
  }
  for (const PeerEvent& event : events.takeAll()) applyToRing(ring, event);
  return 0;
}
