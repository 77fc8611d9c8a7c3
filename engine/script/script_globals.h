// The game's classes and global functions in the script namespace `lib`.
#pragma once

namespace pitvane::engine {

// Registers every game class (its record's name and member binder) and
// defines it and every global function in `lib`, in one fixed order.
// Called once at start-up, after the runtime has started and before any
// script runs.
void registerScriptGlobals();

}  // namespace pitvane::engine
