// The program itself on the peer link: the test build (scripted pads and
// keys per frame) against a protocol peer scripted here, in both roles.
// Game folders are written at run time so that their scripts can name the
// port chosen then.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "engine/net/event_fifo.h"
#include "tests/engine/net_program/game_run.h"
#include "tests/engine/net_support/loopback_peer.h"
#include "tests/time_limit.h"

namespace {

using namespace std::chrono_literals;
using pitvane::test::freeLoopbackPort;
using pitvane::test::GameFiles;
using pitvane::test::GameRun;
using pitvane::test::ScriptedPeer;

// Prints the key sync state whenever it changes, the texts it receives, and
// leaves three frames after a synchronised link dropped.
const char* kSceneTail = R"(
lastSync: -1;
wasSynced: false;
passive: fun(manager) {
    sync: net.isKeySync();
    if (sync != lastSync) {
        println("sync %d"(sync));
        lastSync = sync;
    }
    if (sync != -1) wasSynced = true;
    if (wasSynced && !net.isConnection()) {
        println("link dropped");
        lib::exit();
    }
    if (retry) {
        retry = false;
        net.connect("127.0.0.1", PORT, onLinked);
    }
}
)";

// HANDLER_ON_LINK and HANDLER_FIRST set the receive handler: one of them
// is left in place, the other removed (sceneFolder), so a scene sets it
// either in the link's callback or before it starts linking.
const char* kConnectingScene = R"(
net: null;
retry: false;
onLinked: fun(ok) {
    if (!ok) { retry = true; return; }
    println("connected %d"(net.isKeySync()));
    HANDLER_ON_LINK
}
init: fun(manager) {
    net = lib::getNetworkManager();
    HANDLER_FIRST
    net.connect("127.0.0.1", PORT, onLinked);
}
)";

const char* kAcceptingScene = R"(
net: null;
retry: false;
onLinked: fun(ok) {
    println("accepted %d"(net.isKeySync()));
    HANDLER_ON_LINK
    net.startKeySync();
}
init: fun(manager) {
    net = lib::getNetworkManager();
    HANDLER_FIRST
    net.startAccept(PORT, onLinked);
}
)";

enum class HandlerSet { onLink, beforeLinking };

void PrintTo(HandlerSet handler, std::ostream* out) {
  *out << (handler == HandlerSet::onLink ? "set on link" : "set before linking");
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

GameFiles sceneFolder(const char* scene, int port, const std::string& input, HandlerSet handler) {
  const std::string setHandler = "net.setRecvHandler(fun(text) { println(\"text [%s]\"(text)); });";
  std::string text = scene + std::string(kSceneTail);
  replaceAll(text, "PORT", std::to_string(port));
  replaceAll(text, "HANDLER_ON_LINK", handler == HandlerSet::onLink ? setHandler : "");
  replaceAll(text, "HANDLER_FIRST", handler == HandlerSet::beforeLinking ? setHandler : "");
  return {{"data/scene/start.xylo", text}, {"input.txt", input}};
}

// What both roles do once linked: texts (and malformed lines) before the
// session; the handshake; four frames sent ahead; one frame per peer line;
// the peer leaving ends the wait and the game goes on. Lines go out in
// order, so each line read being exactly the one expected proves that no
// stray line came before it, however slow the machine; after the last key
// the program's close must come next.
void playAgainstScriptedPeer(ScriptedPeer& peer, GameRun& game, bool peerStarts) {
  peer.write("s,hello,world\nbogus\nk,1,9\nK,1,1\nk,x,1\n");
  if (peerStarts) {
    peer.write("start_sync\n");
    EXPECT_EQ(peer.readLine(), "ok_sync");
  } else {
    EXPECT_EQ(peer.readLine(), "start_sync");
    peer.write("ok_sync\n");
  }
  for (int slot = 3; slot <= 6; ++slot) EXPECT_EQ(peer.readLine(), "k,16," + std::to_string(slot));
  for (int slot = 3; slot <= 5; ++slot) {
    peer.write("k,32," + std::to_string(slot) + "\n");
    EXPECT_EQ(peer.readLine(), "k,16," + std::to_string((slot + 4) % 8));
  }
  peer.stopSending();
  EXPECT_TRUE(peer.seesCloseNext());
  peer.close();
  EXPECT_EQ(game.wait(), 0) << game.errors();
}

// Where the scene sets its receive handler: hosting or joining keeps it.
class ProgramLinkHandler : public ::testing::TestWithParam<HandlerSet> {};

TEST_P(ProgramLinkHandler, ConnectingInstanceAgainstAScriptedPeer) {
  ScriptedPeer peer;
  GameRun game(sceneFolder(kConnectingScene, peer.port(), "0 0x10 0\n", GetParam()));
  ASSERT_TRUE(peer.accept(10s));
  playAgainstScriptedPeer(peer, game, true);
  EXPECT_EQ(game.output(), "connected -1\ntext [hello,world]\nsync 1\nsync -1\nlink dropped\n");
}

// A port probed free may be taken by another test before the program binds
// it; the program then ends with a set-up error and tries a fresh one.
TEST_P(ProgramLinkHandler, AcceptingInstanceAgainstAScriptedPeer) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int port = freeLoopbackPort();
    GameRun game(sceneFolder(kAcceptingScene, port, "0 0x10 0\n", GetParam()));
    if (!pitvane::test::waitUntilListening(game, port, std::chrono::steady_clock::now() + pitvane::test::scaled(20s))) {
      ASSERT_TRUE(pitvane::test::lostItsPort(game)) << game.errors();
      continue;
    }
    ScriptedPeer peer;
    ASSERT_TRUE(peer.connectWithin(port, 10s));
    playAgainstScriptedPeer(peer, game, false);
    EXPECT_EQ(game.output(), "accepted -1\ntext [hello,world]\nsync 0\nsync -1\nlink dropped\n");
    return;
  }
  FAIL() << "no free port could be bound";
}

INSTANTIATE_TEST_SUITE_P(HandlerPlacement, ProgramLinkHandler,
                         ::testing::Values(HandlerSet::onLink, HandlerSet::beforeLinking),
                         [](const ::testing::TestParamInfo<HandlerSet>& info) {
                           return info.param == HandlerSet::onLink ? "SetOnLink" : "SetBeforeLinking";
                         });

// The connecting program in its fourth lockstep frame, waiting for keys
// that the peer, having started the session, never sends.
void bringToTheWait(ScriptedPeer& peer) {
  peer.write("start_sync\n");
  ASSERT_EQ(peer.readLine(), "ok_sync");
  for (int slot = 3; slot <= 6; ++slot) ASSERT_EQ(peer.readLine(), "k,0," + std::to_string(slot));
}

// Esc and closing the window end the program during the wait as on any
// frame, while the peer stays connected and silent.
TEST(ProgramLink, EscOrAClosedWindowEndsTheProgramWhileItWaitsForThePeer) {
  for (const char* input : {"0 0 0\nwaiting 0 0 1\n", "0 0 0\nwaiting quit\n"}) {
    SCOPED_TRACE(input);
    ScriptedPeer peer;
    GameRun game(sceneFolder(kConnectingScene, peer.port(), input, HandlerSet::onLink));
    ASSERT_TRUE(peer.accept(10s));
    bringToTheWait(peer);
    // The program leaves in order: it ends its sending side, then waits
    // (within its farewell limit) for the peer to close.
    EXPECT_TRUE(peer.seesClose());
    peer.close();
    EXPECT_EQ(game.wait(), 0) << game.errors();
    EXPECT_EQ(game.output(), "connected -1\nsync 1\n");
  }
}

// A peer silent for longer than the limit (lowered here from ten seconds)
// counts as gone: the link drops and the game goes on alone.
TEST(ProgramLink, APeerSilentPastTheLimitIsDropped) {
  ScriptedPeer peer;
  GameFiles files = sceneFolder(kConnectingScene, peer.port(), "0 0 0\n", HandlerSet::onLink);
  files["peer_silence.txt"] = "200";
  GameRun game(files);
  ASSERT_TRUE(peer.accept(10s));
  bringToTheWait(peer);
  EXPECT_TRUE(peer.seesClose());
  EXPECT_EQ(game.wait(), 0) << game.errors();
  EXPECT_EQ(game.output(), "connected -1\nsync 1\nsync -1\nlink dropped\n");
}

// A peer that floods texts faster than the game takes them (here while the
// game waits for keys, taking none) is cut off, its texts with it.
TEST(ProgramLink, APeerFloodingTextsIsCutOff) {
  ScriptedPeer peer;
  GameRun game(sceneFolder(kConnectingScene, peer.port(), "0 0 0\n", HandlerSet::onLink));
  ASSERT_TRUE(peer.accept(10s));
  bringToTheWait(peer);
  std::string burst;
  for (int i = 0; i < 4096; ++i) burst += "s,x\n";
  for (std::size_t sent = 0; sent <= pitvane::engine::net::kMaxQueuedPeerLines && peer.tryWrite(burst); sent += 4096) {
  }
  EXPECT_TRUE(peer.seesClose());
  EXPECT_EQ(game.wait(), 0) << game.errors();
  EXPECT_EQ(game.output(), "connected -1\nsync 1\nsync -1\nlink dropped\n");
}

// A scene that, once linked, stays in that frame until the link is lost
// (the peer sends two texts and closes meanwhile), then ends three frames
// later.
const char* kLossInALongFrameScene = R"(
net: null;
lostAt: -1;
frame: 0;
onLinked: fun(ok) {
    net.setRecvHandler(fun(text) { println("text [%s]"(text)); });
    net.sendString("ready");
    while (net.isConnection()) { }
    lostAt = frame;
}
init: fun(manager) {
    net = lib::getNetworkManager();
    net.connect("127.0.0.1", PORT, onLinked);
}
passive: fun(manager) {
    frame += 1;
    if (lostAt >= 0 && frame > lostAt + 3) {
        println("left");
        lib::exit();
    }
}
)";

// Texts that arrived before the link was lost are the peer's data: they
// reach the handler set when they arrived, though the loss is taken in the
// same frame.
TEST(ProgramLink, TextsThatArriveBeforeTheLossReachTheHandler) {
  ScriptedPeer peer;
  std::string scene = kLossInALongFrameScene;
  replaceAll(scene, "PORT", std::to_string(peer.port()));
  GameRun game(GameFiles{{"data/scene/start.xylo", scene}, {"input.txt", "0 0 0\n"}});
  ASSERT_TRUE(peer.accept(10s));
  EXPECT_EQ(peer.readLine(), "s,ready");
  peer.write("s,one\ns,two\n");
  peer.close();
  EXPECT_EQ(game.wait(), 0) << game.errors();
  EXPECT_EQ(game.output(), "text [one]\ntext [two]\nleft\n");
  EXPECT_EQ(game.errors(), "");
}

// A scene that sends many texts as soon as it is linked and then leaves:
// LEAVE either disconnects (the program ending a frame later) or ends the
// program at once.
const char* kFarewellScene = R"(
net: null;
left: false;
onLinked: fun(ok) {
    for (i: 0; i < 20000; ++i) net.sendString("line %d"(i));
    LEAVE
    left = true;
}
init: fun(manager) {
    net = lib::getNetworkManager();
    net.connect("127.0.0.1", PORT, onLinked);
}
passive: fun(manager) { if (left) lib::exit(); }
)";

// Texts a script sent before it disconnected or ended the program reach the
// peer, all of them and in order, before the link closes, though the peer
// keeps sending meanwhile (as a playing peer sends its keys). The program
// waits for the peer to close its end too.
TEST(ProgramLink, TextsSentBeforeLeavingReachThePeer) {
  for (const char* leave : {"net.disconnect();", "lib::exit();"}) {
    SCOPED_TRACE(leave);
    ScriptedPeer peer;
    std::string scene = kFarewellScene;
    replaceAll(scene, "LEAVE", leave);
    replaceAll(scene, "PORT", std::to_string(peer.port()));
    GameRun game(GameFiles{{"data/scene/start.xylo", scene}, {"input.txt", "0 0 0\n"}});
    ASSERT_TRUE(peer.accept(10s));
    for (int i = 0; i < 20000; ++i) {
      std::optional<std::string> line = peer.readLine();
      ASSERT_EQ(line, "s,line " + std::to_string(i));
      if (i % 100 == 0) peer.tryWrite("k,0,3\n");
    }
    EXPECT_TRUE(peer.seesClose());
    peer.close();
    EXPECT_EQ(game.wait(), 0) << game.errors();
  }
}

// A scene that, once linked, sends TEXTS texts of ten digits doubled
// DOUBLINGS times and "end", then ends the program at once.
const char* kFarewellTextsScene = R"(
net: null;
onLinked: fun(ok) {
    text: "0123456789";
    for (j: 0; j < DOUBLINGS; ++j) text = text ~ text;
    for (i: 0; i < TEXTS; ++i) net.sendString("%d %s"(i, text));
    net.sendString("end");
    lib::exit();
}
init: fun(manager) {
    net = lib::getNetworkManager();
    net.connect("127.0.0.1", PORT, onLinked);
}
passive: fun(manager) { }
)";

// 1,000 texts of some 10 KB.
constexpr int kLargeTexts = 1000;
constexpr int kLargeDoublings = 10;

GameFiles farewellGame(int port, int texts = kLargeTexts, int doublings = kLargeDoublings) {
  std::string scene = kFarewellTextsScene;
  replaceAll(scene, "PORT", std::to_string(port));
  replaceAll(scene, "TEXTS", std::to_string(texts));
  replaceAll(scene, "DOUBLINGS", std::to_string(doublings));
  return {{"data/scene/start.xylo", scene}, {"input.txt", "0 0 0\n"}};
}

std::string farewellText(int i, int doublings = kLargeDoublings) {
  std::string text = "0123456789";
  for (int j = 0; j < doublings; ++j) text += text;
  return "s," + std::to_string(i) + " " + text;
}

// Lines the program ignores, sent without pause from a thread of their own
// until stopped or the link is gone, as a playing peer keeps sending.
class BusySender {
 public:
  explicit BusySender(ScriptedPeer& peer)
      : thread_([this, &peer] {
          const std::string lines(std::string(1000, 'x') + "\n");
          while (!stop_ && peer.tryWrite(lines)) {
          }
        }) {}
  ~BusySender() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads every text a farewell game sends before leaving, at `bytes_per_second`,
// while sending without pause, then "end" and the close: the program waits
// while the peer takes bytes, however slowly its system reports them taken.
void expectEveryFarewellTextAtRate(int texts, int doublings, int bytes_per_second) {
  ScriptedPeer peer;
  GameRun game(farewellGame(peer.port(), texts, doublings));
  ASSERT_TRUE(peer.accept(10s));
  BusySender sender(peer);
  peer.readAtMost(bytes_per_second);
  for (int i = 0; i < texts; ++i) {
    std::optional<std::string> line = peer.readLine();
    ASSERT_TRUE(line == farewellText(i, doublings)) << "text " << i << ": " << (line ? line->substr(0, 20) : "none");
  }
  EXPECT_EQ(peer.readLine(), "s,end");
  sender.stop();
  EXPECT_TRUE(peer.seesCloseNext());
  peer.close();
  EXPECT_EQ(game.wait(), 0) << game.errors();
  EXPECT_EQ(game.errors(), "");
}

// A peer that reads slowly (10 MB at 2.5 MB/s, some four seconds) while it
// sends without pause still gets every text sent before the program ended,
// and "end" last.
TEST(ProgramLink, TextsSentBeforeLeavingReachAPeerThatReadsSlowly) {
  expectEveryFarewellTextAtRate(kLargeTexts, kLargeDoublings, 2500000);
}

// A reader of a few KB each tenth of a second (here 4 KB each 100 ms) gets
// every text: its system tells the program what it took only in steps of a
// whole window (some 64 to 128 KB here), seconds apart.
TEST(ProgramLink, AReaderTakingAFewKilobytesATenthOfASecondGetsEveryText) {
  expectEveryFarewellTextAtRate(150, 7, 40000);  // some 190 KB, read in about 5 s
}

const std::regex kFarewellCount(
    "network: the link closed 10 seconds after leaving with ([0-9]+) texts? not sent and ([0-9]+) not yet taken by "
    "the peer\n");

// A peer that takes nothing cannot hold the program: the link gives up and
// says how many texts never left.
TEST(ProgramLink, APeerThatTakesNothingIsLeftWithTheTextsCounted) {
  ScriptedPeer peer;
  GameRun game(farewellGame(peer.port()));
  ASSERT_TRUE(peer.accept(10s));
  EXPECT_EQ(game.wait(), 0) << game.errors();
  std::smatch counted;
  const std::string errors = game.errors();
  ASSERT_TRUE(std::regex_match(errors, counted, kFarewellCount)) << errors;
  EXPECT_GT(std::stoi(counted[1]), 0);
  EXPECT_LE(std::stoi(counted[1]) + std::stoi(counted[2]), kLargeTexts + 1);
}

// A peer that reads too slowly to take everything before the program gives
// up, and then reads on: the texts said not sent are exactly those that
// never came; those handed to the system still come, in order.
TEST(ProgramLink, TheTextsCountedAsNotSentAreThoseThatNeverCome) {
  ScriptedPeer peer;
  GameRun game(farewellGame(peer.port()));
  ASSERT_TRUE(peer.accept(10s));
  peer.readAtMost(200000);
  int received = 0;
  std::optional<std::string> line;
  while ((line = peer.readLine())) {
    if (game.hasEnded()) peer.readAtMost(0);
    if (*line == "s,end") {
      ++received;
      break;
    }
    ASSERT_TRUE(line == farewellText(received)) << "text " << received << ": " << line->substr(0, 20);
    ++received;
  }
  EXPECT_EQ(game.wait(), 0) << game.errors();
  std::smatch counted;
  const std::string errors = game.errors();
  ASSERT_TRUE(std::regex_match(errors, counted, kFarewellCount)) << errors;
  EXPECT_EQ(received + std::stoi(counted[1]), kLargeTexts + 1) << errors;
}

}  // namespace
