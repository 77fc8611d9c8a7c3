// The linked pair's game folders, its run, and the checks of what both
// sides printed and played.
#include "tests/engine/net_program/linked_pair.h"

#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "tests/engine/net_program/game_run.h"
#include "tests/engine/net_support/loopback_peer.h"
#include "tests/engine/net_support/loopback_relay.h"
#include "tests/time_limit.h"

namespace pitvane::test {

namespace {

using namespace std::chrono_literals;

constexpr int kRoles = 2;
constexpr int kEscapeKey = 1;
constexpr int kInputDelay = 3;
constexpr int kLocalFramesAfterDrop = 5;
// Scripted words cover the directions and buttons 1 to 4, the bits the
// actors' command table reads back.
constexpr uint32_t kWordBits = 0xFF;

const char* kAcceptingHead = R"(
onLinked: fun(ok) {
    println("accepted %d"(net.isKeySync()));
    net.startKeySync();
}
startLink: fun() { net.startAccept(PORT, onLinked); }
retryLink: fun() {}
// Asks for a session again while one runs, which must change nothing.
askAgain: fun() { if (played == RESTART_AT) net.startKeySync(); }
)";

const char* kConnectingHead = R"(
retry: false;
tries: 0;
onLinked: fun(ok) {
    if (!ok) { retry = true; return; }
    println("connected %d"(net.isKeySync()));
}
askAgain: fun() {}
startLink: fun() { net.connect("127.0.0.1", PORT, onLinked); }
retryLink: fun() {
    if (!retry) return;
    retry = false;
    tries = tries + 1;
    if (tries == 50) { println("cannot connect"); lib::exit(); }
    startLink();
}
)";

// Frame lines start at the session's first frame, where both sides seed
// the generator alike.
const char* kSceneBody = R"(
net: null;
random: null;
pilots: null;
names: ["down", "left", "right", "up", "b1", "b2", "b3", "b4"];
lastSync: -1;
played: 0;
localFrames: -1;

init: fun(manager) {
    net = lib::getNetworkManager();
    random = lib::getRandomUtil();
    actors: lib::getActorManager();
    pilots = [actors.add("pilot", "stand", 0), actors.add("pilot", "stand", 1)];
    pilots[0].setPos(100, 100);
    pilots[1].setPos(300, 100);
    startLink();
}

// The word a player's history shows this frame, one command per bit.
playedWord: fun(player) {
    word: 0;
    bit: 1;
    for (i: 0; i < 8; i++) {
        if (pilots[player].getCommand(names[i], pad: player)) word = word | bit;
        bit = bit * 2;
    }
    return word;
}

playFrame: fun() {
    words: [playedWord(0), playedWord(1)];
    draws: [];
    for (i: 0; i < 1 + (words[0] + words[1]) % 3; i++) draws.push_back(random.Get(0.0, 1000.0));
    for (p: 0; p < 2; p++) {
        dx: random.Get(-1.0, 1.0);
        dy: 0;
        if ((words[p] & 4) != 0) dx = dx + 3;
        if ((words[p] & 2) != 0) dx = dx - 3;
        if ((words[p] & 1) != 0) dy = dy + 2;
        if ((words[p] & 8) != 0) dy = dy - 2;
        pilots[p].setPos(pilots[p].getX() + dx, pilots[p].getY() + dy);
    }
    println("frame %d words %d %d draws %s at %s %s %s %s"(played, words[0], words[1], draws,
        pilots[0].getX(), pilots[0].getY(), pilots[1].getX(), pilots[1].getY()));
    played++;
}

passive: fun(manager) {
    sync: net.isKeySync();
    if (sync != lastSync) {
        println("sync %d"(sync));
        if (sync != -1) random.SetSeed(2024);
        lastSync = sync;
    }
    if (sync != -1) { askAgain(); playFrame(); return; }
    if (played > 0 && localFrames < 0 && !net.isConnection()) {
        println("link dropped");
        localFrames = 0;
    }
    if (localFrames >= 0) {
        localFrames++;
        if (localFrames == LOCAL_FRAMES) { println("left after %d frames"(played)); lib::exit(); }
    }
    retryLink();
}
)";

const char* kPreset = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<Preset class_id="0" tracking_level="0" version="2">
	<motion_map class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="0" version="0">
			<first>stand</first>
			<second class_id="3" tracking_level="0" version="0">
				<count>0</count>
				<item_version>1</item_version>
			</second>
		</item>
	</motion_map>
	<tex_scale>1.00000000000000000e+00</tex_scale>
	<texture_list class_id="4" tracking_level="0" version="0">
		<count>0</count>
		<item_version>0</item_version>
	</texture_list>
	<xylo_passive>0</xylo_passive>
</Preset>
</boost_serialization>
)";

// One command per bit, each "this bit held in this frame".
std::string commandTable() {
  const char* names[] = {"down", "left", "right", "up", "b1", "b2", "b3", "b4"};
  std::ostringstream text;
  text << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
          "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
          "<Command class_id=\"0\" tracking_level=\"0\" version=\"1\">\n"
          "<command_map class_id=\"1\" tracking_level=\"0\" version=\"0\">\n<count>8</count>\n"
          "<item_version>0</item_version>\n";
  for (int bit = 0; bit < 8; ++bit) {
    bool first = bit == 0;
    text << (first ? "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">" : "<item>") << "<first>" << names[bit]
         << "</first>" << (first ? "<second class_id=\"3\" tracking_level=\"0\" version=\"2\">" : "<second>")
         << "<command><count>0</count><item_version>0</item_version></command>"
         << "<button><count>1</count><item_version>0</item_version><item>" << (1u << bit) << "</item></button>"
         << "<command_frame>0</command_frame><button_frame>1</button_frame><trigger>0</trigger></second></item>\n";
  }
  text << "</command_map>\n</Command>\n</boost_serialization>\n";
  return text.str();
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at; (at = text.find(what)) != std::string::npos;) text.replace(at, what.size(), with);
  return text;
}

// A side's pad word for each lockstep frame it may play.
std::vector<uint32_t> padWords(uint32_t seed, int frames) {
  std::mt19937 random(seed);
  std::vector<uint32_t> words;
  for (int i = 0; i < frames; ++i) words.push_back(random() & kWordBits);
  return words;
}

std::string inputText(const std::vector<uint32_t>& words, int escAfter) {
  std::ostringstream text;
  text << std::hex;
  for (std::size_t k = 0; k < words.size(); ++k) {
    text << "lockstep " << std::dec << k << std::hex << " 0x" << words[k] << " 0x0";
    if (escAfter >= 0 && int(k) >= escAfter) text << ' ' << std::dec << kEscapeKey << std::hex;
    text << '\n';
  }
  return text.str();
}

GameFiles gameFiles(int role, int port, const std::string& input, int restartAt) {
  std::string scene = (role == 0 ? kAcceptingHead : kConnectingHead) + std::string(kSceneBody);
  scene =
      replaced(replaced(scene, "PORT", std::to_string(port)), "LOCAL_FRAMES", std::to_string(kLocalFramesAfterDrop));
  scene = replaced(scene, "RESTART_AT", std::to_string(restartAt));
  // A small screen: frames run unpaced headless, and a side that waits for
  // its peer's start-up clears and presents its screen every frame.
  return {{"data/system/system.xylo", "SCREEN_WIDTH: 64;\nSCREEN_HEIGHT: 48;\n"},
          {"data/scene/start.xylo", scene},
          {"data/actor/pilot/code/preset.act", kPreset},
          {"data/actor/pilot/code/command.dat", commandTable()},
          {"input.txt", input}};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

struct LockstepLine {
  int index = 0;
  uint32_t local = 0;
  uint32_t played[kRoles] = {0, 0};
};

std::vector<LockstepLine> lockstepLog(const std::string& text) {
  std::vector<LockstepLine> result;
  for (const std::string& line : lines(text)) {
    LockstepLine entry;
    std::istringstream fields(line);
    fields >> entry.index >> std::hex >> entry.local >> entry.played[0] >> entry.played[1];
    result.push_back(entry);
  }
  return result;
}

// What one side printed: its link line, the frames and what followed.
struct SideOutput {
  std::vector<std::string> head, frames, tail;
};

SideOutput split(const std::string& output) {
  SideOutput side;
  for (const std::string& line : lines(output)) {
    if (line.rfind("frame ", 0) == 0)
      side.frames.push_back(line);
    else
      (side.frames.empty() ? side.head : side.tail).push_back(line);
  }
  return side;
}

// The words the scene read back from its histories on a frame line.
std::optional<std::pair<uint32_t, uint32_t>> scriptWords(const std::string& frameLine) {
  std::istringstream fields(frameLine);
  std::string frame, words;
  int index;
  uint32_t w0, w1;
  if (!(fields >> frame >> index >> words >> w0 >> w1)) return std::nullopt;
  return std::make_pair(w0, w1);
}

class Faults {
 public:
  template <class... Parts>
  void add(const Parts&... parts) {
    std::ostringstream line;
    (line << ... << parts);
    text_ += line.str() + "\n";
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

const char* kSideName[kRoles] = {"accepting side", "connecting side"};

// One side's log against its own and its peer's pad words: three neutral
// frames, then every word played three frames after it was read.
void checkLockstepLog(Faults& faults, int role, int escSide, const std::vector<LockstepLine>& log,
                      const std::vector<std::vector<uint32_t>>& words, const std::vector<std::string>& frames) {
  const char* name = kSideName[role];
  // The link may drop between a frame's exchange and its scene: the side
  // left alone then played one frame more than it printed.
  bool lastUnprinted = role != escSide && log.size() == frames.size() + 1;
  if (log.size() != frames.size() && !lastUnprinted)
    faults.add(name, ": ", log.size(), " lockstep frames logged, ", frames.size(), " frame lines printed");
  for (std::size_t k = 0; k < log.size(); ++k) {
    const LockstepLine& entry = log[k];
    if (entry.index != int(k)) faults.add(name, ": log line ", k, " has index ", entry.index);
    if (k < words[role].size() && entry.local != words[role][k])
      faults.add(name, ": frame ", k, " read local word ", entry.local, ", input says ", words[role][k]);
    for (int player = 0; player < kRoles; ++player) {
      uint32_t expected = k < kInputDelay ? 0 : words[player][k - kInputDelay];
      if (entry.played[player] != expected)
        faults.add(name, ": frame ", k, " played ", entry.played[player], " for player ", player, ", expected ",
                   expected);
    }
    if (k < frames.size()) {
      auto seen = scriptWords(frames[k]);
      if (!seen || seen->first != (entry.played[0] & kWordBits) || seen->second != (entry.played[1] & kWordBits))
        faults.add(name, ": frame ", k, " scene saw other words: ", frames[k]);
    }
  }
}

// The Esc side played exactly its frames and left. The other side played
// what the link brought it, then saw the drop and ended normally: the Esc
// side sent words for three frames beyond its last, so the other side may
// play up to three more; and it may have been waiting in the frame whose
// word the Esc side's last frame needed (sent three frames before it is
// played), its earlier words still on the way when the link went, so it
// may have played as few as four less.
void checkPair(Faults& faults, const PairPlan& plan, const std::string (&output)[kRoles],
               const std::string (&log)[kRoles], const std::vector<std::vector<uint32_t>>& words) {
  int esc = plan.escSide, other = 1 - plan.escSide;
  SideOutput side[kRoles] = {split(output[0]), split(output[1])};
  std::vector<std::string> expectedHead[kRoles] = {{"accepted -1", "sync 0"}, {"connected -1", "sync 1"}};
  for (int role = 0; role < kRoles; ++role)
    if (side[role].head != expectedHead[role])
      faults.add(kSideName[role], ": printed before its frames:\n", output[role]);
  std::vector<LockstepLine> played[kRoles] = {lockstepLog(log[0]), lockstepLog(log[1])};
  int escFrames = int(side[esc].frames.size()), otherFrames = int(side[other].frames.size());
  int otherPlayed = int(played[other].size());
  if (escFrames != plan.escAfter) faults.add(kSideName[esc], ": played ", escFrames, " frames before Esc");
  if (otherPlayed < plan.escAfter - kInputDelay - 1 || otherPlayed > plan.escAfter + kInputDelay)
    faults.add(kSideName[other], ": played ", otherPlayed, " frames, the Esc side ", escFrames);
  if (!side[esc].tail.empty()) faults.add(kSideName[esc], ": went on after Esc:\n", output[esc]);
  std::vector<std::string> expectedTail = {"sync -1", "link dropped",
                                           "left after " + std::to_string(otherFrames) + " frames"};
  if (side[other].tail != expectedTail) faults.add(kSideName[other], ": did not end as expected:\n", output[other]);
  std::size_t common = std::min(side[0].frames.size(), side[1].frames.size());
  for (std::size_t k = 0; k < common; ++k)
    if (side[0].frames[k] != side[1].frames[k])
      faults.add("frame ", k, " differs:\n  ", side[0].frames[k], "\n  ", side[1].frames[k]);
  for (int role = 0; role < kRoles; ++role)
    checkLockstepLog(faults, role, plan.escSide, played[role], words, side[role].frames);
}

}  // namespace

std::string playPair(const PairPlan& plan) {
  auto deadline = std::chrono::steady_clock::now() + scaled(plan.limit);
  int frames = plan.escAfter + 2 * kInputDelay + 2;
  std::vector<std::vector<uint32_t>> words = {padWords(plan.seed * 2, frames), padWords(plan.seed * 2 + 1, frames)};
  std::string input[kRoles];
  for (int role = 0; role < kRoles; ++role)
    input[role] = inputText(words[role], role == plan.escSide ? plan.escAfter : -1);

  // A probed port that another test takes before the accepting side binds
  // it makes that side end with a set-up error: the pair starts again on a
  // fresh port. Through a relay both sides start at once (the relay holds
  // the connecting side until the accepting one listens), so neither spins
  // its unpaced frames through the other's whole start-up.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int port = freeLoopbackPort();
    std::unique_ptr<LoopbackRelay> relay;
    if (plan.relayDelayMs >= 0)
      relay = std::make_unique<LoopbackRelay>(port, std::chrono::milliseconds(plan.relayDelayMs), plan.seed, true);
    GameRun accepting(gameFiles(0, port, input[0], plan.restartAt));
    std::optional<GameRun> connecting;
    if (relay) connecting.emplace(gameFiles(1, relay->port(), input[1], plan.restartAt));
    if (!waitUntilListening(accepting, port, deadline)) {
      if (lostItsPort(accepting)) continue;
      accepting.wait(deadline);
      return "the accepting side never listened (" + accepting.ending() + "); its output:\n" + accepting.output() +
             "its errors:\n" + accepting.errors();
    }
    if (relay)
      relay->release();
    else
      connecting.emplace(gameFiles(1, port, input[1], plan.restartAt));
    int status[kRoles] = {accepting.wait(deadline), connecting->wait(deadline)};
    if (status[0] == 1 && lostItsPort(accepting)) continue;

    Faults faults;
    GameRun* runs[kRoles] = {&accepting, &*connecting};
    for (int role = 0; role < kRoles; ++role)
      if (status[role] != 0)
        faults.add(kSideName[role], ": ", runs[role]->ending(), "; its errors: ", runs[role]->errors());
    std::string output[kRoles] = {accepting.output(), connecting->output()};
    std::string log[kRoles] = {accepting.file("lockstep.log"), connecting->file("lockstep.log")};
    checkPair(faults, plan, output, log, words);
    return faults.text();
  }
  return "no free port could be bound";
}

}  // namespace pitvane::test
