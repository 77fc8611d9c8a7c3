// Two instances of the test program playing one game over the peer link:
// one accepts (player 0), one connects (player 1), directly or through a
// relay. Each reads its own scripted pad words, keyed to lockstep frames,
// and one of them presses Esc after a given number of lockstep frames.
//
// Every lockstep frame the game prints the two words its histories show,
// numbers drawn from CRandom (how many depends on the words) and the two
// actors' positions (moved by the words and by the draws), so any desync
// shows as differing lines. The side left alone sees the link drop, plays
// a few frames locally and ends by itself.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pitvane::test {

struct PairPlan {
  int escAfter = 60;               // lockstep frames the Esc side plays
  int escSide = 0;                 // 0 the accepting side, 1 the connecting side
  uint32_t seed = 1;               // of both sides' pad words
  int relayDelayMs = -1;           // -1: a direct link
  int restartAt = -1;              // the lockstep frame the accepting side asks for a session again
  std::chrono::seconds limit{60};  // a base figure (scaled): a deadlock never ends; slowness does
};

// What went wrong, one line per fault; empty when the pair played as it
// should.
std::string playPair(const PairPlan& plan);

}  // namespace pitvane::test
