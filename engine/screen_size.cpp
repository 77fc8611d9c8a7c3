#include "engine/screen_size.h"

namespace pitvane::engine {

// Created on first use, when start-up applies the screen, which comes after
// the exit handler that shuts the platform down is registered. Exit handlers
// and static objects are undone in the reverse of that order, so the map is
// gone before the handler runs; nothing reads it at exit.
boost::unordered_map<int, int>& screenSize() {
  static boost::unordered_map<int, int> size;
  return size;
}

}  // namespace pitvane::engine
