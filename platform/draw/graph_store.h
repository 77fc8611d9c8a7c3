// Inside the layer: how drawing and filters reach a graph's pixels.
//
// A graph names a rectangle of a pixel group: the pixels of one load or one
// made graph, which every graph derived from it shares. Groups loaded from
// the same file share one decoded image until a filter writes into one of
// them, which then takes a copy of its own (see writableGraph).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/image.h"

namespace pitvane::platform::detail {

struct PixelGroup {
  std::shared_ptr<Image> image;
  // The handles of the group's graphs, so that deleting the group visits
  // them alone; some may name graphs deleted one by one since (at most
  // about as many as live ones: `live` counts the others).
  std::vector<int> handles;
  std::size_t live = 0;
};

struct GraphView {
  std::shared_ptr<PixelGroup> group;
  int x = 0, y = 0, width = 0, height = 0;  // the graph's rectangle of the image

  const Image& image() const { return *group->image; }
  uint32_t* row(int gy) const {
    Image& pixels = *group->image;
    return pixels.pixels.data() + static_cast<size_t>(y + gy) * pixels.width + x;
  }
};

// The graph behind a handle, or false for an unknown one.
bool findGraph(int handle, GraphView& out);

// The graph behind a handle, made ready to be written: when its pixels are
// shared with a group loaded separately from the same file, its own group
// gets a copy first, so that the other loads keep the file's pixels. False
// (with the failure recorded) for an unknown handle or when the copy would
// take image memory past its bound.
bool writableGraph(int handle, GraphView& out, const char* what);

}  // namespace pitvane::platform::detail
