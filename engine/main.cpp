// The program `pitvane`: runs the game folder it sits in. It reads no
// command-line argument and no environment variable.
#include "engine/game.h"

int main() { pitvane::engine::runGame(); }
