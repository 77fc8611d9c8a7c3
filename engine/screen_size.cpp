#include "engine/screen_size.h"

namespace pitvane::engine {

// Created on first use (during start-up), so it is destroyed before the exit
// handler that shuts the platform down has been registered... after it, in
// reverse order of creation.
boost::unordered_map<int, int>& screenSize() {
  static boost::unordered_map<int, int> size;
  return size;
}

}  // namespace pitvane::engine
