// Noting the quit signal: a handler in front of SDL's, chained to it.
#include "platform/quit_signal.h"

#include <csignal>

namespace pitvane::platform {

namespace {

// A signal we note, and SDL's handler for it while ours is in front.
struct Watched {
  int number;
  struct sigaction previous;
  bool watching;
};

volatile std::sig_atomic_t quitSignal = 0;
Watched watched[] = {{SIGINT, {}, false}, {SIGTERM, {}, false}};

// Only async-signal-safe work: a store, then SDL's own handler.
extern "C" void noteAndPassOn(int number) {
  quitSignal = number;
  for (const Watched& entry : watched) {
    if (entry.number != number) continue;
    const struct sigaction& next = entry.previous;
    if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) next.sa_handler(number);
  }
}

}  // namespace

namespace detail {

// A signal whose handler is not a plain function (none, ignored, or one
// taking siginfo) is left alone.
void watchQuitSignals() {
  for (Watched& entry : watched) {
    if (entry.watching) continue;
    struct sigaction current {};
    if (sigaction(entry.number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) continue;
    struct sigaction ours = current;
    ours.sa_handler = noteAndPassOn;
    entry.previous = current;
    if (sigaction(entry.number, &ours, nullptr) == 0) entry.watching = true;
  }
}

void unwatchQuitSignals() {
  for (Watched& entry : watched) {
    if (!entry.watching) continue;
    sigaction(entry.number, &entry.previous, nullptr);
    entry.watching = false;
  }
}

}  // namespace detail

int quitStatus() { return quitSignal ? 128 + int(quitSignal) : 0; }

}  // namespace pitvane::platform
