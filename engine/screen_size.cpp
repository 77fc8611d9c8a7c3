#include "engine/screen_size.h"

namespace pitvane::engine {

// Created on first use, during start-up and after the exit handler that
// shuts the platform down has been registered; the C runtime undoes both in
// reverse order, so the map is destroyed before that handler runs (nothing
// reads it at exit).
boost::unordered_map<int, int>& screenSize() {
  static boost::unordered_map<int, int> size;
  return size;
}

}  // namespace pitvane::engine
