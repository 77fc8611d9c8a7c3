// What the input step needs from the peer-to-peer link, kept behind an
// interface so that the input manager (and its tests) start no sockets.
//
// Once per frame, after the Esc check, CInput::update calls
//   1. ensureNetworkManager(): the peer-to-peer manager must exist from the
//      first frame on (its first use starts its worker threads);
//   2. lockstepWords(input, words): when key sync is on and a peer is
//      connected, fills words[0] and words[1] (players 0 and 1) through the
//      lockstep exchange and returns true; otherwise returns false and the
//      frame reads the local devices. The local word of the lockstep branch
//      is input.firstPadWord(). Returning false after a wait that the link
//      ended (a disconnect) makes that frame read local input.
// The words are then pushed into the histories exactly as local words are.
#pragma once
#include <array>

#include "engine/input/button_word.h"

namespace pitvane::engine {

class CInput;

class NetworkInputLink {
 public:
  virtual ~NetworkInputLink() = default;
  virtual void ensureNetworkManager() = 0;
  virtual bool lockstepWords(CInput& input, std::array<ButtonWord, 2>& words) = 0;
};

// The running program's link, defined by the peer-to-peer part
// (engine/net/input_link.cpp).
NetworkInputLink& networkInputLink();

// A link for programs and tests without a network: never synchronised.
class NoNetworkInputLink final : public NetworkInputLink {
 public:
  void ensureNetworkManager() override {}
  bool lockstepWords(CInput&, std::array<ButtonWord, 2>&) override { return false; }
};

}  // namespace pitvane::engine
