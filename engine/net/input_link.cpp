// The input step's link to the peer-to-peer manager: every frame the manager
// exists (its first use starts the network threads) and hands what the
// network delivered to the main thread; with key sync on, the two players'
// words come from the lockstep exchange.
#include "engine/input/input.h"
#include "engine/input/network_link.h"
#include "engine/net/p2p.h"

namespace pitvane::engine {

namespace {

class PeerInputLink final : public NetworkInputLink {
 public:
  void ensureNetworkManager() override { CP2P::instance().drainEvents(); }

  // The local word is read only when it is sent; a frame whose wait the
  // link ended reads its input locally.
  bool lockstepWords(CInput& input, std::array<ButtonWord, 2>& words) override {
    CP2P& manager = CP2P::instance();
    if (!manager.session().lockstepOn()) return false;
    std::optional<net::PlayedWords> played =
        manager.lockstepWords(int32_t(input.firstPadWord()), [&input] { return input.escapePressed(); });
    if (!played) return false;
    words = {ButtonWord((*played)[0]), ButtonWord((*played)[1])};
    return true;
  }
};

}  // namespace

// One link for the whole run, like the managers it stands for.
NetworkInputLink& networkInputLink() {
  static PeerInputLink link;
  return link;
}

}  // namespace pitvane::engine
