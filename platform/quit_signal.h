// Which terminal signal asked the program to quit. Once the window layer has
// started, SDL turns SIGINT and SIGTERM into a quit event like a closed
// window; a supervisor must still be able to tell the two apart, so the
// signal is noted on its way and the program ends with the usual status.
#pragma once

namespace pitvane::platform::detail {

// Notes SIGINT and SIGTERM before the handler SDL installed for them runs;
// a signal SDL does not handle keeps its own effect. Undone by
// unwatchQuitSignals, before SDL puts its handlers back.
void watchQuitSignals();
void unwatchQuitSignals();

}  // namespace pitvane::platform::detail

namespace pitvane::platform {

// The status for a quit: 128 + the signal when a terminal signal asked for
// it, 0 when the window was closed.
int quitStatus();

}  // namespace pitvane::platform
