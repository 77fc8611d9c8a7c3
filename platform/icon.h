// Inside the layer: the window icons built into it, by resource number.
#pragma once
#include "platform/draw/image.h"

namespace pitvane::platform::detail {

// Fills `out` with the icon for `resourceId`; false for an unknown number.
bool builtInIcon(int resourceId, Image& out);

}  // namespace pitvane::platform::detail
