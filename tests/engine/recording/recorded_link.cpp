// The test program's view of the peer link. The engine's input step asks
// pitvane::engine::networkInputLink() for its link; the program is linked
// with --wrap for that function, so the link it gets is the real one behind
// a recorder. Every frame whose words came from the lockstep exchange adds
// one line to "lockstep.log" in the game folder:
//   "<index> <local word> <player 0 word> <player 1 word>"
// the index counting lockstep frames from 0, words in hexadecimal. The local
// word is the one this side read in that frame (the word the exchange sent).
//
// A game folder may hold "peer_silence.txt": the milliseconds a frame waits
// for the peer's keys before the peer counts as gone, in place of the
// program's ten seconds, so that a test of a silent peer is quick.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/input/input.h"
#include "engine/input/network_link.h"
#include "engine/net/p2p.h"
#include "platform/files/program_path.h"
#include "tests/engine/recording/lockstep_frames.h"

using pitvane::engine::ButtonWord;
using pitvane::engine::CInput;
using pitvane::engine::CP2P;
using pitvane::engine::NetworkInputLink;

namespace {

int playedFrames = 0;
int framesAlone = 0;

class RecordedLink final : public NetworkInputLink {
 public:
  explicit RecordedLink(NetworkInputLink& real) : real_(real) {}

  // The manager exists once the real link has made sure of it.
  void ensureNetworkManager() override {
    real_.ensureNetworkManager();
    if (silenceRead_) return;
    silenceRead_ = true;
    std::ifstream file(pitvane::platform::programFolder() + "/peer_silence.txt");
    long milliseconds = 0;
    if (file >> milliseconds) CP2P::instance().session().setSilenceLimit(std::chrono::milliseconds(milliseconds));
  }

  // The local word is read again after the exchange: the scripted pads are
  // keyed to the count of played frames, which moves only below, so it is
  // the word the exchange read.
  bool lockstepWords(CInput& input, std::array<ButtonWord, 2>& words) override {
    if (!real_.lockstepWords(input, words)) {
      if (playedFrames > 0) ++framesAlone;
      return false;
    }
    write(input.firstPadWord(), words);
    ++playedFrames;
    framesAlone = 0;
    return true;
  }

 private:
  // Flushed per line: the process may end by any exit path.
  void write(ButtonWord local, const std::array<ButtonWord, 2>& words) {
    if (!log_) log_ = std::fopen((pitvane::platform::programFolder() + "/lockstep.log").c_str(), "w");
    if (!log_) return;
    std::fprintf(log_, "%d 0x%x 0x%x 0x%x\n", playedFrames, local, words[0], words[1]);
    std::fflush(log_);
  }

  NetworkInputLink& real_;
  std::FILE* log_ = nullptr;
  bool silenceRead_ = false;
};

}  // namespace

int pitvane::test::lockstepFramesPlayed() { return playedFrames; }
int pitvane::test::framesAfterLockstep() { return framesAlone; }
bool pitvane::test::linkResultAwaited() { return pitvane::engine::CP2P::instance().awaitsLinkResult(); }

// The wrapped function returns a reference; declared here as returning a
// pointer, which is the same at the machine level and has a C form.
extern "C" NetworkInputLink* __real__ZN7pitvane6engine16networkInputLinkEv();
extern "C" NetworkInputLink* __wrap__ZN7pitvane6engine16networkInputLinkEv() {
  static RecordedLink& link = *new RecordedLink(*__real__ZN7pitvane6engine16networkInputLinkEv());
  return &link;
}
