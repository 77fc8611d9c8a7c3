// Linked sessions for tests and measurements.
#include "tests/engine/net_support/session_play.h"

#include <boost/system/system_error.hpp>
#include <random>
#include <thread>

#include "tests/engine/net_support/loopback_peer.h"
#include "tests/time_limit.h"

namespace pitvane::test {

using engine::net::PeerSession;
using engine::net::PlayedWords;

void RecordingSink::onLinkResult(uint64_t operation, bool ok) {
  seen.push_back("result " + std::to_string(operation) + (ok ? " ok" : " failed"));
}
void RecordingSink::onTexts(std::vector<std::string> texts) {
  textBatches.push_back(texts.size());
  for (const std::string& text : texts) seen.push_back("text " + text);
}
void RecordingSink::onLinkLost() { seen.push_back("lost"); }

bool drainUntil(PeerSession& session, RecordingSink& sink, std::size_t count) {
  return pollUntil([&] { return sink.seen.size() >= count; }, [&] { session.drain(sink); });
}

bool LinkedSessions::link(int acceptPort, int connectPort) {
  accepting.service().startAccept(acceptPort, 1);
  return join(connectPort);
}

int startAcceptOnFreePort(PeerSession& session, uint64_t operation) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int port = freeLoopbackPort();
    try {
      session.service().startAccept(port, operation);
      return port;
    } catch (const boost::system::system_error&) {
    }
  }
  return 0;
}

int LinkedSessions::listenOnFreePort() { return startAcceptOnFreePort(accepting, 1); }

bool LinkedSessions::join(int connectPort) {
  connecting.service().connect("127.0.0.1", connectPort, 1);
  return drainUntil(accepting, acceptingSink, 1) && drainUntil(connecting, connectingSink, 1) &&
         acceptingSink.seen.back() == "result 1 ok" && connectingSink.seen.back() == "result 1 ok";
}

bool LinkedSessions::synchronise(int acceptingRequests, int connectingRequests) {
  for (int i = 0; i < acceptingRequests; ++i) accepting.startKeySync();
  for (int i = 0; i < connectingRequests; ++i) connecting.startKeySync();
  return pollUntil([&] { return accepting.lockstepOn() && connecting.lockstepOn(); },
                   [&] {
                     accepting.drain(acceptingSink);
                     connecting.drain(connectingSink);
                   });
}

std::vector<PlayedWords> playFrames(PeerSession& session, RecordingSink& sink, const std::vector<int32_t>& locals,
                                    std::chrono::milliseconds giveUp) {
  std::vector<PlayedWords> played;
  for (int32_t local : locals) {
    session.drain(sink);
    auto deadline = std::chrono::steady_clock::now() + scaled(giveUp);
    std::optional<PlayedWords> words = session.exchange(local, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (std::chrono::steady_clock::now() > deadline) session.service().disconnect();
    });
    if (!words) break;
    played.push_back(*words);
  }
  return played;
}

std::vector<int32_t> randomWords(uint32_t seed, int frames) {
  std::mt19937 random(seed);
  std::vector<int32_t> words;
  for (int frame = 0; frame < frames; ++frame) words.push_back(int32_t(random() & 0x3ff));
  return words;
}

}  // namespace pitvane::test
