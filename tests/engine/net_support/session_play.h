// Two peer sessions in one process playing lockstep frames as two programs
// would: each on a thread of its own, linked directly or through a relay.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/peer_session.h"

namespace pitvane::test {

// Records what a session hands to scripts, as readable lines (one per
// text), and the size of each batch of texts.
struct RecordingSink : engine::net::EventSink {
  std::vector<std::string> seen;
  std::vector<std::size_t> textBatches;
  void onLinkResult(uint64_t operation, bool ok) override;
  void onTexts(std::vector<std::string> texts) override;
  void onLinkLost() override;
};

// Starts `session` accepting on a port free at the time: another test may
// take a probed port before the bind, so a few fresh ports are tried. The
// port, or 0.
int startAcceptOnFreePort(engine::net::PeerSession& session, uint64_t operation);

// Drains until the sink has seen `count` events; false after 10 seconds
// (a base figure, scaled for the build and the machine: tests/time_limit.h).
bool drainUntil(engine::net::PeerSession& session, RecordingSink& sink, std::size_t count);

// An accepting and a connecting session, linked (through `relayPort` when
// not 0, which must lead to `acceptPort`).
struct LinkedSessions {
  engine::net::PeerSession accepting;
  engine::net::PeerSession connecting;
  RecordingSink acceptingSink;
  RecordingSink connectingSink;

  // Listens on `acceptPort` and connects to `connectPort` (the same port, or
  // a relay's that leads there). False when either side failed.
  bool link(int acceptPort, int connectPort);
  // The accepting side listens on a free port (startAcceptOnFreePort): the
  // port, or 0.
  int listenOnFreePort();
  // Connects to `connectPort` (the listening port or a relay leading there)
  // once listening; false when either side failed.
  bool join(int connectPort);
  // Each side asks for a session the given number of times; true once both
  // are synchronised.
  bool synchronise(int acceptingRequests, int connectingRequests);
};

// Plays one frame per local word: drain, then exchange with 1 ms idles. A
// frame that waits longer than `giveUp` (a base figure, scaled) drops the
// link (which ends the other side's wait too): a deadlock shows as missing
// frames, never as a hang.
std::vector<engine::net::PlayedWords> playFrames(engine::net::PeerSession& session, RecordingSink& sink,
                                                 const std::vector<int32_t>& locals,
                                                 std::chrono::milliseconds giveUp = std::chrono::seconds(10));

// Random local words for `frames` frames, a different stream per seed.
std::vector<int32_t> randomWords(uint32_t seed, int frames);

}  // namespace pitvane::test
