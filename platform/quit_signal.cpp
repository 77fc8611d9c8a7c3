// Noting the quit signal: a handler in front of SDL's, chained to it.
#include "platform/quit_signal.h"

#include <csignal>

namespace pitvane::platform {

namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM};

volatile std::sig_atomic_t quitSignal = 0;
struct sigaction previous[2];
bool watching[2] = {false, false};

int indexOf(int number) { return number == SIGINT ? 0 : 1; }

// Only async-signal-safe work: a store, then SDL's own handler.
extern "C" void noteAndPassOn(int number) {
  quitSignal = number;
  const struct sigaction& next = previous[indexOf(number)];
  if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) next.sa_handler(number);
}

}  // namespace

namespace detail {

// A signal whose handler is not a plain function (none, ignored, or one
// taking siginfo) is left alone.
void watchQuitSignals() {
  for (int number : kWatched) {
    int i = indexOf(number);
    if (watching[i]) continue;
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN) continue;
    struct sigaction ours = current;
    ours.sa_handler = noteAndPassOn;
    previous[i] = current;
    if (sigaction(number, &ours, nullptr) == 0) watching[i] = true;
  }
}

void unwatchQuitSignals() {
  for (int number : kWatched) {
    int i = indexOf(number);
    if (!watching[i]) continue;
    sigaction(number, &previous[i], nullptr);
    watching[i] = false;
  }
}

}  // namespace detail

int quitStatus() { return quitSignal ? 128 + int(quitSignal) : 0; }

}  // namespace pitvane::platform
