// Inside the layer: how drawing and filters reach a graph's pixels.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/draw/image.h"

namespace pitvane::platform::detail {

struct GraphView {
  std::shared_ptr<Image> image;
  int x = 0, y = 0, width = 0, height = 0;  // the graph's rectangle of the image

  uint32_t* row(int gy) const { return image->pixels.data() + static_cast<size_t>(y + gy) * image->width + x; }
};

// The graph behind a handle, or false for an unknown one.
bool findGraph(int handle, GraphView& out);

}  // namespace pitvane::platform::detail
