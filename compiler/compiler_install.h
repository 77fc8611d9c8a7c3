// Makes this compiler the one the runtime compiles with. Every host that
// links the compiler (the script runner, the tests, the game) calls it once
// after starting the runtime.
#pragma once

void install_compiler();
