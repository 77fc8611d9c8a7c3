// The game's classes and global functions in the script namespace `lib`.
#pragma once

namespace pitvane::engine {

// Defines every game class and global function in `lib`, in one fixed order.
// Called once at start-up, after the runtime has started.
void registerScriptGlobals();

}  // namespace pitvane::engine
