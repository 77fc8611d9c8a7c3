// The link and the lockstep exchange over real loopback sockets: against a
// peer scripted by the test (exact lines, malformed input, a peer that goes
// away) and between two sessions in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/system/system_error.hpp>
#include <memory>
#include <thread>

#include "engine/net/event_fifo.h"
#include "engine/net/line_codec.h"
#include "engine/net/peer_link.h"
#include "engine/net/peer_session.h"
#include "tests/engine/net_support/loopback_peer.h"
#include "tests/engine/net_support/session_play.h"

namespace pitvane::engine::net {
namespace {

using pitvane::test::drainUntil;
using pitvane::test::LinkedSessions;
using pitvane::test::playFrames;
using pitvane::test::pollUntil;
using pitvane::test::randomWords;
using pitvane::test::RecordingSink;
using pitvane::test::RefusingPort;
using pitvane::test::ScriptedPeer;
using pitvane::test::startAcceptOnFreePort;

const auto kNoIdle = [] { ADD_FAILURE() << "the frame waited"; };

// Lines go out in order, so a line the session sent before this last one
// would arrive first: the peer reading exactly this one proves that none
// came, however slow the machine, where a quiet period would not.
void expectNoLineBefore(PeerSession& session, ScriptedPeer& peer) {
  ASSERT_TRUE(session.service().send("s,last line\n"));
  EXPECT_EQ(peer.readLine(), "s,last line");
}

// The peer closes once the test has seen what it checks: a session that
// ends first lets its link go in order, which would wait out the farewell
// limit for a peer that neither reads nor closes.
void closeBeforeTheSession(ScriptedPeer& peer) { peer.close(); }

// Links `session` (connecting) with a scripted peer and has the peer start a
// session; the engine must answer before anything else.
void linkAndSync(PeerSession& session, ScriptedPeer& peer, RecordingSink& sink) {
  session.service().connect("127.0.0.1", peer.port(), 1);
  ASSERT_TRUE(peer.accept());
  ASSERT_TRUE(drainUntil(session, sink, 1));
  ASSERT_EQ(sink.seen.back(), "result 1 ok");
  EXPECT_EQ(session.service().role(), kConnectedRole);
  EXPECT_FALSE(session.lockstepOn());
  peer.write("start_sync\n");
  ASSERT_TRUE(pollUntil([&] { return session.lockstepOn(); }, [&] { session.drain(sink); }));
  EXPECT_EQ(peer.readLine(), "ok_sync");
}

TEST(PeerSession, AnswersStartSyncThenSendsFourFramesAheadAndWaits) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);

  for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(session.exchange(10 + frame, kNoIdle), (PlayedWords{0, 0}));
  int idles = 0;
  std::optional<PlayedWords> fourth = session.exchange(13, [&] {
    if (++idles == 1) peer.write("k,-77,3\n");
  });
  EXPECT_GE(idles, 1);
  // The connecting side plays player 1 with its own word.
  EXPECT_EQ(fourth, (PlayedWords{-77, 10}));
  for (const char* expected : {"k,10,3", "k,11,4", "k,12,5", "k,13,6"}) EXPECT_EQ(peer.readLine(), expected);
  expectNoLineBefore(session, peer);
  EXPECT_EQ(session.waitedFrames(), 1u);
  closeBeforeTheSession(peer);
}

TEST(PeerSession, AcceptingSideKeepsKeysThatArriveWithTheAnswer) {
  PeerSession session;
  RecordingSink sink;
  int port = startAcceptOnFreePort(session, 4);
  ASSERT_NE(port, 0);
  ScriptedPeer peer;
  peer.connectTo(port);
  ASSERT_TRUE(drainUntil(session, sink, 1));
  EXPECT_EQ(sink.seen.back(), "result 4 ok");
  EXPECT_EQ(session.service().role(), kAcceptedRole);

  session.startKeySync();
  EXPECT_EQ(peer.readLine(), "start_sync");
  EXPECT_FALSE(session.lockstepOn());
  // The answer and the first keys of the new session in one segment: a
  // reset must not drop what came after it.
  peer.write("ok_sync\nk,5,3\nk,6,4\n");
  ASSERT_TRUE(pollUntil([&] { return session.lockstepOn(); }, [&] { session.drain(sink); }));
  for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(session.exchange(frame + 1, kNoIdle), (PlayedWords{0, 0}));
  EXPECT_EQ(session.exchange(9, kNoIdle), (PlayedWords{1, 5}));
  EXPECT_EQ(session.exchange(9, kNoIdle), (PlayedWords{2, 6}));
}

TEST(PeerSession, TextsArriveInOrderAndMalformedLinesChangeNothing) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  peer.write("bogus\nk,1,9\nk,x,1\nK,1,1\ns,a,b,,c\nk\nStart_sync\ns\n\nk,1\ns,last");
  peer.write("\n");
  ASSERT_TRUE(drainUntil(session, sink, 4));
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"result 1 ok", "text a,b,,c", "text ", "text last"}));
  EXPECT_EQ(session.service().role(), kConnectedRole);
  EXPECT_TRUE(session.lockstepOn());
  expectNoLineBefore(session, peer);
  // The ring saw nothing: the first frames play zeros, the fourth waits.
  for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(session.exchange(1, kNoIdle), (PlayedWords{0, 0}));
  EXPECT_EQ(session.fetchKeys(), std::nullopt);
  closeBeforeTheSession(peer);
}

TEST(PeerSession, PeerClosingEndsTheWaitAndTheLink) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  for (int32_t frame = 0; frame < 3; ++frame) session.exchange(1, kNoIdle);
  int idles = 0;
  EXPECT_EQ(session.exchange(1,
                             [&] {
                               if (++idles == 1) peer.close();
                             }),
            std::nullopt);
  EXPECT_EQ(session.service().role(), kNoRole);
  EXPECT_FALSE(session.service().keySync());
  ASSERT_TRUE(drainUntil(session, sink, 2));
  EXPECT_EQ(sink.seen.back(), "lost");
}

// A loss the game has not yet taken belongs to the link that broke: once a
// new link is made it must not reach scripts as the new link's loss (which
// would clear the receive handler set for it).
TEST(PeerSession, ALossOfAnEarlierLinkDoesNotReachTheNextOne) {
  ScriptedPeer first, second;
  PeerSession session;
  RecordingSink sink;
  session.service().connect("127.0.0.1", first.port(), 1);
  ASSERT_TRUE(first.accept());
  ASSERT_TRUE(drainUntil(session, sink, 1));
  first.close();
  ASSERT_TRUE(pollUntil([&] { return session.service().role() == kNoRole; }, [] {}));
  session.service().connect("127.0.0.1", second.port(), 2);
  ASSERT_TRUE(second.accept());
  ASSERT_TRUE(drainUntil(session, sink, 2));
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"result 1 ok", "result 2 ok"}));
  second.close();
  ASSERT_TRUE(drainUntil(session, sink, 3));
  EXPECT_EQ(sink.seen.back(), "lost");
}

TEST(PeerSession, ALineThatNeverEndsCutsThePeerOff) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  peer.write("s,kept\n" + std::string(kMaxLineBytes + 1, 'x'));
  ASSERT_TRUE(drainUntil(session, sink, 3));
  EXPECT_EQ(sink.seen[1], "text kept");
  EXPECT_EQ(sink.seen[2], "lost");
  EXPECT_EQ(session.service().role(), kNoRole);
  EXPECT_TRUE(peer.seesClose());
}

// Lines a peer sends faster than the game takes them: up to the queue's
// bounds they wait, and texts that arrived together reach the sink as one
// batch; one line more cuts the peer off, and what it had queued goes with
// it. Nothing is drained while the peer writes, as in a frame that waits.
TEST(PeerSession, APeerFasterThanTheGameIsCutOffAtTheQueuesBound) {
  const std::string bigText = "s," + std::string(kMaxLineBytes - 2, 'x');
  struct Case {
    const char* name;
    std::string line;
    std::size_t fitting;
  };
  for (const Case& c : {Case{"short texts", "s,x\n", kMaxQueuedPeerLines}, Case{"keys", "k,1,3\n", kMaxQueuedPeerLines},
                        Case{"long texts", bigText + "\n", kMaxQueuedTextBytes / (bigText.size() - 2)}}) {
    for (std::size_t extra : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (extra ? " past the bound" : " up to the bound"));
      ScriptedPeer peer;
      PeerSession session;
      RecordingSink sink;
      linkAndSync(session, peer, sink);
      uint64_t before = session.service().counters().received;
      std::size_t count = c.fitting + extra;
      std::string burst;
      for (std::size_t sent = 0; sent < count; sent += 1) {
        burst += c.line;
        if (burst.size() < (1 << 20) && sent + 1 < count) continue;
        if (!peer.tryWrite(burst)) break;
        burst.clear();
      }
      if (extra) {
        EXPECT_TRUE(peer.seesClose());
        ASSERT_TRUE(drainUntil(session, sink, 2));
        EXPECT_EQ(sink.seen, (std::vector<std::string>{"result 1 ok", "lost"}));
        EXPECT_EQ(session.service().role(), kNoRole);
        continue;
      }
      ASSERT_TRUE(
          pollUntil([&] { return session.service().counters().received - before == count * c.line.size(); }, [] {}));
      session.drain(sink);
      EXPECT_EQ(session.service().role(), kConnectedRole);
      if (c.line[0] == 's') {
        EXPECT_EQ(sink.seen.size(), 1 + count);
        EXPECT_EQ(sink.textBatches, std::vector<std::size_t>{count});
      } else {
        EXPECT_EQ(sink.seen, std::vector<std::string>{"result 1 ok"});
        EXPECT_EQ(session.fetchKeys(), (KeyPair{0, 0}));
      }
      closeBeforeTheSession(peer);
    }
  }
}

// A peer that reads nothing while this side sends: what waits to go out is
// bounded, and past the bound the link breaks.
TEST(PeerSession, APeerThatReadsNothingIsCutOffOnceTheUnsentLinesPassTheBound) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  const std::string line = encodeText(std::string(kMaxLineBytes - 3, 'x'));
  std::size_t lines = kMaxUnsentBytes / line.size() + 32;
  for (std::size_t i = 0; i < lines && session.service().send(line); ++i) {
  }
  ASSERT_TRUE(drainUntil(session, sink, 2));
  EXPECT_EQ(sink.seen.back(), "lost");
  EXPECT_EQ(session.service().role(), kNoRole);
}

// A peer that stays connected but sends nothing more: the frame waits no
// longer than the silence limit, then the link drops as if the network had
// failed.
TEST(PeerSession, AWaitLongerThanTheSilenceLimitDropsTheLink) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  session.setSilenceLimit(std::chrono::milliseconds(50));
  for (int32_t frame = 0; frame < 3; ++frame) session.exchange(1, kNoIdle);
  int idles = 0;
  EXPECT_EQ(session.exchange(1,
                             [&] {
                               ++idles;
                               std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }),
            std::nullopt);
  EXPECT_GE(idles, 1);
  EXPECT_EQ(session.service().role(), kNoRole);
  EXPECT_FALSE(session.lockstepOn());
  ASSERT_TRUE(drainUntil(session, sink, 2));
  EXPECT_EQ(sink.seen.back(), "lost");
  EXPECT_TRUE(peer.seesClose());
}

// While a session runs, a second request and the peer's "start_sync" and
// "ok_sync" change nothing: a reset mid-session cannot be matched by the
// peer at the same frame, so play goes on in the session that runs and no
// line answers them.
TEST(PeerSession, ARunningSessionIgnoresRestarts) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  linkAndSync(session, peer, sink);
  session.startKeySync();
  for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(session.exchange(10 + frame, kNoIdle), (PlayedWords{0, 0}));
  peer.write("start_sync\nok_sync\nk,5,3\nk,6,4\n");
  auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  EXPECT_EQ(session.exchange(13, idle), (PlayedWords{5, 10}));
  EXPECT_EQ(session.exchange(14, idle), (PlayedWords{6, 11}));
  for (const char* expected : {"k,10,3", "k,11,4", "k,12,5", "k,13,6", "k,14,7"}) EXPECT_EQ(peer.readLine(), expected);
  expectNoLineBefore(session, peer);
  closeBeforeTheSession(peer);
}

// A peer that keeps sending (as a playing peer sends its keys) while this
// side leaves still gets every line sent before leaving, then the close:
// closing with the peer's bytes unread would reset the connection and lose
// them. Leaving by disconnect, or by the end of the program.
TEST(PeerSession, TextsSentBeforeLeavingReachAPeerThatKeepsSending) {
  constexpr int kTexts = 1000;
  for (bool byDisconnect : {true, false}) {
    SCOPED_TRACE(byDisconnect ? "disconnect" : "end of the program");
    ScriptedPeer peer;
    auto session = std::make_unique<PeerSession>();
    RecordingSink sink;
    session->service().connect("127.0.0.1", peer.port(), 1);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(drainUntil(*session, sink, 1));
    uint64_t bytes = 0;
    for (int i = 0; i < kTexts; ++i) {
      std::string line = encodeText("t" + std::to_string(i));
      bytes += line.size();
      ASSERT_TRUE(session->service().send(std::move(line)));
    }
    ASSERT_TRUE(pollUntil([&] { return session->service().counters().sent == bytes; }, [] {}));
    std::thread ending;
    if (byDisconnect)
      session->service().disconnect();
    else
      ending = std::thread([&] { session.reset(); });
    peer.tryWrite("k,0,3\n");
    int received = 0;
    while (received < kTexts && peer.readLine() == "s,t" + std::to_string(received)) {
      ++received;
      peer.tryWrite("k,0,3\n");
    }
    EXPECT_EQ(received, kTexts);
    EXPECT_TRUE(peer.seesClose());
    peer.close();
    if (ending.joinable()) ending.join();
  }
}

TEST(PeerSession, WithoutAConnectionNothingIsSent) {
  PeerSession session;
  EXPECT_FALSE(session.service().send("s,x\n"));
  session.startKeySync();
  EXPECT_FALSE(session.lockstepOn());
  RecordingSink sink;
  RefusingPort nobody;
  session.service().connect("127.0.0.1", nobody.port(), 3);
  ASSERT_TRUE(drainUntil(session, sink, 1));
  EXPECT_EQ(sink.seen, std::vector<std::string>{"result 3 failed"});
  EXPECT_EQ(session.service().role(), kNoRole);
}

TEST(PeerSession, AReplacedOperationReportsFailureToItsOwnCaller) {
  ScriptedPeer peer;
  PeerSession session;
  RecordingSink sink;
  ASSERT_NE(startAcceptOnFreePort(session, 1), 0);
  session.service().connect("127.0.0.1", peer.port(), 2);
  ASSERT_TRUE(peer.accept());
  ASSERT_TRUE(drainUntil(session, sink, 2));
  // Each operation's result reaches its own caller; the aborted accept and
  // the connect complete on their own, in either order on a loaded machine.
  std::vector<std::string> results = sink.seen;
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"result 1 failed", "result 2 ok"}));
  EXPECT_EQ(session.service().role(), kConnectedRole);

  // A script's own disconnect: at once, and the pending accept fails.
  ASSERT_NE(startAcceptOnFreePort(session, 3), 0);
  EXPECT_EQ(session.service().role(), kNoRole);
  EXPECT_TRUE(peer.seesClose());
  closeBeforeTheSession(peer);
  session.service().disconnect();
  ASSERT_TRUE(drainUntil(session, sink, 3));
  EXPECT_EQ(sink.seen.back(), "result 3 failed");
  // A stopped accept fails too.
  ASSERT_NE(startAcceptOnFreePort(session, 4), 0);
  session.service().stopAccept();
  ASSERT_TRUE(drainUntil(session, sink, 4));
  EXPECT_EQ(sink.seen.back(), "result 4 failed");
}

TEST(PeerSession, SetUpErrorsReachTheCaller) {
  PeerSession session;
  ScriptedPeer listening;
  EXPECT_THROW(session.service().startAccept(listening.port(), 1), boost::system::system_error);
  EXPECT_THROW(session.service().connect("localhost", 5000, 2), boost::system::system_error);
  EXPECT_THROW(session.service().connect("127.0.0.1", 70000, 3), boost::system::system_error);
  EXPECT_THROW(session.service().startAccept(-1, 4), boost::system::system_error);
}

// Each side asks for a session the given number of times, then both play
// the same number of frames with random words. Whoever asks, and however
// often, both sides end in one session and play the same words.
TEST(PeerSession, LinkedSessionsPlayTheSameWordsThreeFramesLateWhoeverStarts) {
  struct Case {
    int acceptingRequests;
    int connectingRequests;
  };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{2, 0}, Case{2, 1}}) {
    SCOPED_TRACE(std::to_string(c.acceptingRequests) + " and " + std::to_string(c.connectingRequests) + " requests");
    LinkedSessions pair;
    int port = pair.listenOnFreePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(pair.join(port));
    ASSERT_TRUE(pair.synchronise(c.acceptingRequests, c.connectingRequests));
    std::vector<int32_t> locals[2] = {randomWords(7, 150), randomWords(8, 150)};
    std::vector<PlayedWords> played[2];
    std::thread other([&] { played[1] = playFrames(pair.connecting, pair.connectingSink, locals[1]); });
    played[0] = playFrames(pair.accepting, pair.acceptingSink, locals[0]);
    other.join();
    ASSERT_EQ(played[0].size(), 150u);
    ASSERT_EQ(played[1].size(), 150u);
    EXPECT_EQ(played[0], played[1]);
    for (int frame = 0; frame < 150; ++frame) {
      for (int player = 0; player < 2; ++player)
        EXPECT_EQ(played[0][frame][player], frame < 3 ? 0 : locals[player][frame - 3]) << frame;
    }
  }
}

}  // namespace
}  // namespace pitvane::engine::net
