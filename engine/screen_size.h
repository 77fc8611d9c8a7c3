// The logical screen size: key 0 the width, key 1 the height. Start-up fills
// it; the map render reads it to cull cells.
#pragma once
#include <boost/unordered_map.hpp>

namespace pitvane::engine {

boost::unordered_map<int, int>& screenSize();

}  // namespace pitvane::engine
