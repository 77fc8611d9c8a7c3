// The game's life: start-up in a fixed order, the frame loop, and the end.
//
// Start-up order (it fixes the order of destruction at exit, the reverse):
// the script host, the script globals, the actor library, the exit handler
// (platform shut-down), the system settings and the platform's start, the
// global script, the actor folders, the scene "start". Everything created
// later (scene manager, input, camera, ...) is destroyed before the exit
// handler runs.
#pragma once
#include <string>

namespace pitvane::engine {

// Everything up to the first frame, with `gameFolder` (a native path) as the
// working directory. Ends the process with -1 (status 255) when the platform
// cannot start.
void startGame(const std::string& gameFolder);

// One frame: input, camera, clear, the scene's slots and "passive", one
// collection step, present. False once the window has been closed, checked
// before the frame.
bool runFrame();

// The whole program: start-up in the program's folder, frames until the
// window closes, exit code 0.
[[noreturn]] void runGame();

}  // namespace pitvane::engine
