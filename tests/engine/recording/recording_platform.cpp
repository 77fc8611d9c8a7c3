// The recording platform of the test program pitvane-test. The program is
// linked with --wrap for each platform function below, so every call the
// engine makes to one of them comes here first: the call is passed on and
// written to "platform.log" in the game folder (settings before start-up,
// graphs loaded and derived, blend and sampling modes, every quad and
// rectangle drawn, sounds), under a header naming the frame it happened in
// (frame n is the one ended by the n-th present; frame 0 is start-up).
//
// When the game folder holds "input.txt", the pads and the keyboard are read
// from it instead of the devices. Each line gives a frame and the state from
// that frame on: "<frame> <pad 1 word> <pad 2 word> [<scan code>...]", words
// in C notation (0x10), keys down by scan code; "#" starts a comment. The
// line "<frame> quit" closes the window before that frame (an SDL quit
// event, as when the user closes it); "<frame> quit settled" does so from
// that frame on once no host or join request awaits its result, which
// arrives at no fixed frame. A line "lockstep <n> <pad 1 word>
// <pad 2 word> [<scan code>...]" gives the state once n frames have been
// played in lockstep (see recorded_link.cpp) and, once reached, outranks
// the frame lines: a linked game's input can then follow its session, whose
// first frame has no fixed number. A line "alone <n> <pad 1 word> <pad 2
// word> [<scan code>...]" gives the state once n frames have been read from
// the devices since lockstep play ended (the peer left), and outranks the
// lockstep lines while no lockstep frame follows. A line "waiting <pad 1 word> <pad 2 word>
// [<scan code>...]" gives the state while the input step waits for the
// peer's keys (the window-message pump has then run again within one
// frame), and outranks both; "waiting quit" closes the window during such
// a wait.
//
// The real program links none of this.
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/files/program_path.h"
#include "tests/engine/recording/lockstep_frames.h"

namespace {

struct Recorder {
  std::FILE* log = nullptr;
  int frame = 0;         // presents so far
  int loggedFrame = -1;  // the frame whose header the log shows last
  int pumps = 0;         // window-message pumps since the last present

  // The frame loop pumps once per frame; a second pump before the present
  // comes from the wait for the peer's keys.
  bool waiting() const { return pumps > 1; }

  ~Recorder() {
    if (log) std::fclose(log);
  }

  // One line, under its frame's header; flushed, since the process may end
  // through any exit path.
  void line(const char* format, ...) {
    if (!log) {
      log = std::fopen((pitvane::platform::programFolder() + "/platform.log").c_str(), "w");
      if (!log) return;
    }
    if (loggedFrame != frame) {
      std::fprintf(log, "frame %d\n", frame);
      loggedFrame = frame;
    }
    std::va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
  }
};

Recorder& recorder() {
  static Recorder& r = *new Recorder;  // alive for the exit handlers' calls too
  return r;
}

struct InputState {
  uint32_t pads[2] = {0, 0};
  std::vector<int> keys;
};

struct ScriptedInput {
  bool present = false;
  std::map<int, InputState> fromFrame;      // state from that frame on
  std::map<int, InputState> fromLockstep;   // state from that many lockstep frames on
  std::map<int, InputState> afterLockstep;  // state from that many frames after lockstep play on
  std::optional<InputState> whileWaiting;   // state during a wait for the peer
  int quitFrame = -1;
  bool quitSettled = false;  // the quit also waits for link results
  bool quitWhileWaiting = false;

  ScriptedInput() {
    std::ifstream in(pitvane::platform::programFolder() + "/input.txt");
    if (!in) return;
    present = true;
    std::string text;
    while (std::getline(in, text)) {
      if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
      std::istringstream fields(text);
      int frame = 0;
      std::string pad1, pad2;
      std::string kind = "frame";
      if (std::isalpha((fields >> std::ws).peek())) fields >> kind;
      if (kind != "frame" && kind != "lockstep" && kind != "alone" && kind != "waiting") continue;
      if (kind != "waiting" && !(fields >> frame)) continue;
      if (!(fields >> pad1)) continue;
      if (pad1 == "quit") {
        std::string when;
        if (kind == "waiting") {
          quitWhileWaiting = true;
        } else if (kind == "frame") {
          quitFrame = frame;
          quitSettled = fields >> when && when == "settled";
        }
        continue;
      }
      if (!(fields >> pad2)) continue;
      InputState state;
      state.pads[0] = static_cast<uint32_t>(std::stoul(pad1, nullptr, 0));
      state.pads[1] = static_cast<uint32_t>(std::stoul(pad2, nullptr, 0));
      for (int key; fields >> key;) state.keys.push_back(key);
      if (kind == "waiting")
        whileWaiting = state;
      else
        (kind == "lockstep" ? fromLockstep : kind == "alone" ? afterLockstep : fromFrame)[frame] = state;
    }
  }

  // Frames count from 1: the input of frame n is read before its present.
  const InputState* now() const {
    if (whileWaiting && recorder().waiting()) return &*whileWaiting;
    if (const InputState* state = latestFrom(afterLockstep, pitvane::test::framesAfterLockstep())) return state;
    if (const InputState* state = latestFrom(fromLockstep, pitvane::test::lockstepFramesPlayed())) return state;
    return latestFrom(fromFrame, recorder().frame + 1);
  }

  static const InputState* latestFrom(const std::map<int, InputState>& states, int reached) {
    auto after = states.upper_bound(reached);
    if (after == states.begin()) return nullptr;
    return &std::prev(after)->second;
  }
};

const ScriptedInput& scriptedInput() {
  static const ScriptedInput& input = *new ScriptedInput;
  return input;
}

std::string quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

}  // namespace

// Declares the real function and defines its wrapper: the call goes through,
// then `record` runs with the result in `r`.
#define PITVANE_WRAP(mangled, Ret, params, args, record) \
  extern "C" Ret __real_##mangled params;                \
  extern "C" Ret __wrap_##mangled params {               \
    Ret r = __real_##mangled args;                       \
    record;                                              \
    return r;                                            \
  }
#define PITVANE_WRAP_VOID(mangled, params, args, record) \
  extern "C" void __real_##mangled params;               \
  extern "C" void __wrap_##mangled params {              \
    __real_##mangled args;                               \
    record;                                              \
  }

// ---- settings before start-up, and the start ----
PITVANE_WRAP_VOID(_ZN7pitvane8platform14setWindowTitleEPKc, (const char* t), (t),
                  recorder().line("title %s", quoted(t).c_str()))
PITVANE_WRAP_VOID(_ZN7pitvane8platform13setWindowModeEb, (bool w), (w), recorder().line("window mode %d", w))
PITVANE_WRAP(_ZN7pitvane8platform12setGraphModeEiiii, int, (int w, int h, int b, int hz), (w, h, b, hz),
             recorder().line("graph mode %d x %d x %d %d Hz -> %d", w, h, b, hz, r))
PITVANE_WRAP_VOID(_ZN7pitvane8platform24setFullScreenDisplayAreaEiiii, (int x1, int y1, int x2, int y2),
                  (x1, y1, x2, y2), recorder().line("display area (%d, %d)-(%d, %d)", x1, y1, x2, y2))
PITVANE_WRAP_VOID(_ZN7pitvane8platform21setWindowIconResourceEi, (int id), (id), recorder().line("icon %d", id))
PITVANE_WRAP_VOID(_ZN7pitvane8platform19setArchiveExtensionEPKc, (const char* e), (e),
                  recorder().line("archive extension %s", quoted(e).c_str()))
PITVANE_WRAP_VOID(_ZN7pitvane8platform12setWaitVSyncEb, (bool on), (on), recorder().line("wait vsync %d", on))
PITVANE_WRAP(_ZN7pitvane8platform4initEv, int, (), (), recorder().line("init -> %d", r))
PITVANE_WRAP_VOID(_ZN7pitvane8platform19setBackgroundColourEiii, (int red, int green, int blue), (red, green, blue),
                  recorder().line("background %d %d %d", red, green, blue))
PITVANE_WRAP(_ZN7pitvane8platform11setDrawAreaEiiii, int, (int x1, int y1, int x2, int y2), (x1, y1, x2, y2),
             recorder().line("draw area (%d, %d)-(%d, %d)", x1, y1, x2, y2))

// ---- the frame ----
PITVANE_WRAP(_ZN7pitvane8platform7presentEv, int, (), (), (++recorder().frame, recorder().pumps = 0))

// ---- graphs and drawing ----
PITVANE_WRAP(_ZN7pitvane8platform9loadGraphEPKc, int, (const char* path), (path),
             recorder().line("load graph %s -> %d", quoted(path).c_str(), r))
PITVANE_WRAP(_ZN7pitvane8platform11deriveGraphEiiiii, int, (int x, int y, int w, int h, int g), (x, y, w, h, g),
             recorder().line("derive graph %d (%d, %d) %d x %d -> %d", g, x, y, w, h, r))
PITVANE_WRAP(_ZN7pitvane8platform9makeGraphEii, int, (int w, int h), (w, h),
             recorder().line("make graph %d x %d -> %d", w, h, r))
PITVANE_WRAP(_ZN7pitvane8platform11deleteGraphEi, int, (int g), (g), recorder().line("delete graph %d -> %d", g, r))
PITVANE_WRAP(_ZN7pitvane8platform14graphFilterBltEiiiiiii, int,
             (int source, int target, int type, int p1, int p2, int p3, int p4), (source, target, type, p1, p2, p3, p4),
             recorder().line("filter %d -> %d type %d (%d, %d, %d, %d) -> %d", source, target, type, p1, p2, p3, p4, r))
PITVANE_WRAP(_ZN7pitvane8platform16setDrawBlendModeEii, int, (int mode, int p), (mode, p),
             recorder().line("blend %d %d", mode, p))
PITVANE_WRAP(_ZN7pitvane8platform15setDrawSamplingEi, int, (int mode), (mode), recorder().line("sampling %d", mode))
PITVANE_WRAP(_ZN7pitvane8platform13drawQuadGraphEiiiiiiiiib, int,
             (int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int g, bool t),
             (x1, y1, x2, y2, x3, y3, x4, y4, g, t),
             recorder().line("quad %d (%d, %d) (%d, %d) (%d, %d) (%d, %d)%s", g, x1, y1, x2, y2, x3, y3, x4, y4,
                             t ? " transparent" : ""))
PITVANE_WRAP(_ZN7pitvane8platform13drawRectGraphEiiiiiiibb, int,
             (int x, int y, int sx, int sy, int w, int h, int g, bool t, bool turn), (x, y, sx, sy, w, h, g, t, turn),
             recorder().line("rect %d (%d, %d) from (%d, %d) %d x %d%s%s", g, x, y, sx, sy, w, h,
                             t ? " transparent" : "", turn ? " turned" : ""))
PITVANE_WRAP(_ZN7pitvane8platform9drawGraphEiiib, int, (int x, int y, int g, bool t), (x, y, g, t),
             recorder().line("graph %d (%d, %d)%s", g, x, y, t ? " transparent" : ""))

// ---- sounds ----
PITVANE_WRAP(_ZN7pitvane8platform9loadSoundEPKcii, int, (const char* path, int buffers, int u), (path, buffers, u),
             recorder().line("load sound %s -> %d", quoted(path).c_str(), r))
PITVANE_WRAP(_ZN7pitvane8platform18setSoundLoopTargetEii, int, (int frames, int s), (frames, s),
             recorder().line("sound %d loop target %d", s, frames))
PITVANE_WRAP(_ZN7pitvane8platform15setSoundLoopEndEii, int, (int frames, int s), (frames, s),
             recorder().line("sound %d loop end %d", s, frames))
PITVANE_WRAP(_ZN7pitvane8platform9playSoundEiib, int, (int s, int type, bool start), (s, type, start),
             recorder().line("play sound %d type %d%s", s, type, start ? " from start" : ""))
PITVANE_WRAP(_ZN7pitvane8platform9stopSoundEi, int, (int s), (s), recorder().line("stop sound %d", s))
PITVANE_WRAP(_ZN7pitvane8platform14setSoundVolumeEii, int, (int volume, int s), (volume, s),
             recorder().line("sound %d volume %d", s, volume))

// ---- scripted input ----
extern "C" int __real__ZN7pitvane8platform11getPadStateEi(int type);
extern "C" int __wrap__ZN7pitvane8platform11getPadStateEi(int type) {
  if (!scriptedInput().present) return __real__ZN7pitvane8platform11getPadStateEi(type);
  const InputState* state = scriptedInput().now();
  int pad = type & 0xFF;
  if (pad == 0 && (type & 0x1000)) pad = 1;
  if (!state || pad < 1 || pad > 2) return 0;
  return static_cast<int>(state->pads[pad - 1]);
}

extern "C" int __real__ZN7pitvane8platform16getKeyboardStateEPc(char* keys);
extern "C" int __wrap__ZN7pitvane8platform16getKeyboardStateEPc(char* keys) {
  if (!scriptedInput().present || !keys) return __real__ZN7pitvane8platform16getKeyboardStateEPc(keys);
  for (int i = 0; i < 256; ++i) keys[i] = 0;
  if (const InputState* state = scriptedInput().now())
    for (int key : state->keys)
      if (key >= 0 && key < 256) keys[key] = 1;
  return 0;
}

extern "C" int __real__ZN7pitvane8platform15processMessagesEv();
extern "C" int __wrap__ZN7pitvane8platform15processMessagesEv() {
  const ScriptedInput& input = scriptedInput();
  ++recorder().pumps;
  if ((input.quitFrame >= 0 && recorder().frame + 1 >= input.quitFrame &&
       !(input.quitSettled && pitvane::test::linkResultAwaited())) ||
      (input.quitWhileWaiting && recorder().waiting())) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  return __real__ZN7pitvane8platform15processMessagesEv();
}
